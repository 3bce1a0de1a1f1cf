#pragma once

#include "datasource/datasource.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// What the delimited text and the spreadsheet readers share: rows of cells in, objects out.
namespace datasource::detail {

// A cell or a row beyond these sizes is refused rather than held: whatever a file holds (a ZIP
// that inflates to gigabytes, a quote that never closes), the memory stays bounded.
inline constexpr qsizetype kMaxCellBytes = 16 * 1024 * 1024;
inline constexpr qsizetype kMaxRowBytes = 64 * 1024 * 1024;
// No spreadsheet has more columns; a heading row is read no further.
inline constexpr int kMaxColumns = 16384;

// One row as a reader hands it over.
struct Row {
    std::vector<QByteArray> cells; // in the ANSI code page, from column A on
    qint64 number = 0;             // as the spreadsheet counts it, from 1
    int lossyColumn = -1;          // the first kept column whose text lost a character, or -1
    bool moreCells = false;        // a cell beyond those kept holds text
};

class RowReader : public FirstFailure {
public:
    virtual ~RowReader() = default;
    // The next row holding at least one non-empty cell. Cells from `columns` on need not be kept,
    // only whether one of them holds text (moreCells). False at the end, or on a failure.
    virtual bool nextRow(Row& row, int columns) = 0;
};

// The object rules: the tags from the first row, one object per following row.
class TableSource : public DataSource {
public:
    TableSource(const QString& fileName, std::unique_ptr<RowReader> reader,
                const TableOptions& options);
    bool nextObject() override;
    QString objectName() const override { return objectName_; }
    std::span<const Variable> variables() const override { return variables_; }

    // A source that failed before its first row, with the reason.
    static std::unique_ptr<DataSource> failedSource(const QString& fileName,
                                                    const QString& message);

private:
    bool readHeadings();
    void warn(const QString& text);
    void noteLossy(const Row& row);

    QString shownName_; // the file as the messages name it
    std::unique_ptr<RowReader> reader_;
    WarningSink warning_;
    QString objectName_;
    bool headingsRead_ = false;
    std::vector<int> columns_; // the column of each variable
    std::vector<Variable> variables_;
    int width_ = 0; // columns up to the last heading
    Row row_;
    bool warnedWider_ = false;
    bool warnedLossy_ = false;
};

// "A", "B", ... "Z", "AA", ...: a column as a spreadsheet names it, from index 0.
QString ColumnName(int index);

// Text in the ANSI code page; lossy tells whether a character had no byte there and became "?".
QByteArray AnsiFromUtf16(QStringView text, bool& lossy);
QByteArray AnsiFromUtf8(QByteArrayView text, bool& lossy);

} // namespace datasource::detail
