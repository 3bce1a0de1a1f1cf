/*
 * Turns the rows of a RowReader into objects: the first row with a heading gives the tags, and
 * each later row with text under a heading gives one object. The headings are read on the first
 * call of nextObject, which fixes columns_, variables_ and width_ for the rest of the reading. One
 * row_ is reused throughout. A failure of the reader ends the source, while lost characters and
 * surplus cells only give a warning, once per source.
 */
#include "datasource/table.h"

#include "platform/ansi.h"
#include "textfiles/programlog.h"

#include <QFileInfo>

namespace datasource::detail {

namespace {

// Not trimmed, unlike the headings: a cell holding only spaces counts as text and is enough to
// make an object.
bool isEmptyCell(const QByteArray& cell) {
    return cell.isEmpty();
}

class FailedSource : public DataSource {
public:
    explicit FailedSource(const QString& message) { fail(message); }
    bool nextObject() override { return false; }
    QString objectName() const override { return {}; }
    std::span<const Variable> variables() const override { return {}; }
};

} // namespace

// The index counts from 0, and the letters have no zero digit, hence the n - 1 in both places.
// Index 27 starts with n = 28: 27 % 26 gives B, then n = 27 / 26 = 1 gives A, so the name is AB.
QString ColumnName(int index) {
    QString name;
    for (qint64 n = qint64(index) + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return name;
}

// lossy is overwritten on each call, not gathered, so a caller with many cells must collect it
// itself.
QByteArray AnsiFromUtf16(QStringView text, bool& lossy) {
    lossy = !platform::isAnsiText(text);
    return platform::toAnsi(text);
}

QByteArray AnsiFromUtf8(QByteArrayView text, bool& lossy) {
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII bytes are the same in UTF-8 and Windows-1252, so such text is copied without a detour
    // through UTF-16.
    if (ascii) {
        lossy = false;
        return text.toByteArray();
    }
    return AnsiFromUtf16(QString::fromUtf8(text), lossy);
}

TableSource::TableSource(const QString& fileName, std::unique_ptr<RowReader> reader,
                         const TableOptions& options)
    : shownName_(fileName), reader_(std::move(reader)), warning_(options.warning),
      objectName_(options.objectName.isEmpty() ? QFileInfo(fileName).completeBaseName()
                                               : options.objectName) {}

std::unique_ptr<DataSource> TableSource::failedSource(const QString&, const QString& message) {
    return std::make_unique<FailedSource>(message);
}

void TableSource::warn(const QString& text) {
    if (warning_)
        warning_(text);
    else
        textfiles::LogMessage(QStringLiteral("ADVARSEL: ") + text);
}

void TableSource::noteLossy(const Row& row) {
    if (warnedLossy_ || row.lossyColumn < 0)
        return;
    warnedLossy_ = true;
    warn(QStringLiteral("Tegn som Windows-1252 ikke har, er byttet med \"?\" i ") + shownName_ +
         QStringLiteral(", første gang i rad ") + QString::number(row.number) +
         QStringLiteral(", kolonne ") + ColumnName(row.lossyColumn));
}

bool TableSource::readHeadings() {
    // Set before the reading, so that the headings are tried only once even when this fails.
    headingsRead_ = true;
    // The first row with a heading in it; a row of blanks holds none.
    int lastHeading = -1;
    while (lastHeading < 0) {
        if (!reader_->nextRow(row_, kMaxColumns)) {
            // An empty failure from the reader means that the rows simply ended before a heading
            // was found.
            fail(reader_->failure().isEmpty()
                     ? QStringLiteral("Fant ingen overskrifter i ") + shownName_ +
                           QStringLiteral(": den første raden med tekst skal holde navnene på "
                                          "feltene.")
                     : reader_->failure());
            return false;
        }
        // Cells of "", "Navn", " ", "Sted", "" give lastHeading 3. Then columns_ becomes 1 and 3,
        // width_ becomes 4, and two columns are reported as skipped, the first being A.
        for (int i = 0; i < int(row_.cells.size()) && i < kMaxColumns; ++i) {
            if (!row_.cells[size_t(i)].trimmed().isEmpty())
                lastHeading = i;
        }
    }
    int skipped = 0;
    int firstSkipped = -1;
    bool tooMany = row_.moreCells;
    for (int i = 0; i <= lastHeading; ++i) {
        QByteArray tag = row_.cells[size_t(i)].trimmed();
        if (tag.isEmpty()) {
            if (skipped++ == 0)
                firstSkipped = i;
            continue;
        }
        if (int(columns_.size()) == kMaxVariables) {
            tooMany = true;
            break;
        }
        // columns_ and variables_ grow together: the same position in both ties a variable to its
        // column, which nextObject relies on.
        columns_.push_back(i);
        variables_.push_back({std::move(tag), {}});
    }
    // Cells under headings left out are no cells beyond the headings.
    width_ = lastHeading + 1;
    noteLossy(row_);
    if (skipped == 1)
        warn(QStringLiteral("Kolonne ") + ColumnName(firstSkipped) + QStringLiteral(" i ") +
             shownName_ + QStringLiteral(" har ingen overskrift og blir ikke lest"));
    else if (skipped > 1)
        warn(QStringLiteral("Kolonne ") + ColumnName(firstSkipped) + QStringLiteral(" og ") +
             QString::number(skipped - 1) + QStringLiteral(" andre kolonner i ") + shownName_ +
             QStringLiteral(" har ingen overskrift og blir ikke lest"));
    if (tooMany)
        warn(shownName_ + QStringLiteral(" har mer enn ") + QString::number(kMaxVariables) +
             QStringLiteral(" overskrifter; bare de ") + QString::number(kMaxVariables) +
             QStringLiteral(" første blir lest"));
    return true;
}

bool TableSource::nextObject() {
    if (failed())
        return false;
    if (!headingsRead_ && !readHeadings())
        return false;
    for (;;) {
        row_.moreCells = false;
        row_.lossyColumn = -1;
        // From here the reader is asked for width_ columns only, so text further right can show up
        // as moreCells instead of as cells.
        if (!reader_->nextRow(row_, width_)) {
            if (!reader_->failure().isEmpty())
                fail(reader_->failure());
            return false;
        }
        bool any = false;
        for (int column : columns_) {
            if (size_t(column) < row_.cells.size() && !isEmptyCell(row_.cells[size_t(column)])) {
                any = true;
                break;
            }
        }
        // Tested before rows without an object are passed over, so a row with text only beyond the
        // headings still gives the warning.
        bool wider = row_.moreCells;
        for (size_t i = size_t(width_); !wider && i < row_.cells.size(); ++i)
            wider = !isEmptyCell(row_.cells[i]);
        if (wider && !warnedWider_) {
            warnedWider_ = true;
            warn(QStringLiteral("Rad ") + QString::number(row_.number) + QStringLiteral(" i ") +
                 shownName_ +
                 QStringLiteral(" har flere celler enn det er overskrifter; de overskytende blir "
                                "ikke lest"));
        }
        // A row whose text lies only in columns without a heading makes no object either.
        if (!any)
            continue;
        if (row_.lossyColumn >= 0 && row_.lossyColumn < width_)
            noteLossy(row_);
        // Swapping saves a copy, but leaves the previous object's values in row_, which must not
        // be read as the current row afterwards. A short row clears the variables it does not
        // reach, or they would keep the last object's text: with columns 1 and 3 and a row of two
        // cells, the first is swapped and the second cleared.
        for (size_t v = 0; v < columns_.size(); ++v) {
            const size_t column = size_t(columns_[v]);
            if (column < row_.cells.size())
                variables_[v].value.swap(row_.cells[column]);
            else
                variables_[v].value.clear();
        }
        return true;
    }
}

} // namespace datasource::detail
