#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>

// Merge data read one object at a time, whatever file it comes from: the family's XML data file,
// a delimited text file or a spreadsheet. Tags and values are already in the ANSI code page
// (Windows-1252), as the template is.
namespace datasource {

// The variables of an object are at most this many, as in the XML data file.
inline constexpr int kMaxVariables = 256;

struct Variable {
    QByteArray tag;
    QByteArray value;
    bool operator==(const Variable&) const = default;
};

// A reader's first failure: what fails after it only follows from it.
class FirstFailure {
public:
    bool failed() const { return !failure_.isEmpty(); }
    // A whole sentence for the user, naming the file.
    const QString& failure() const { return failure_; }

protected:
    void fail(const QString& message) {
        if (failure_.isEmpty())
            failure_ = message;
    }

private:
    QString failure_;
};

class DataSource : public FirstFailure {
public:
    virtual ~DataSource() = default;

    // Steps to the next object: true when there is one, false at the end or when the reading
    // failed (failure() then says why).
    virtual bool nextObject() = 0;

    // The object's name, the "objekt" of its tokens "[objekt.tag]".
    virtual QString objectName() const = 0;
    // The current object's variables in the order the file gives them; repeated tags stay.
    virtual std::span<const Variable> variables() const = 0;
};

// A warning for the log, without its "ADVARSEL: ".
using WarningSink = std::function<void(const QString& text)>;

// How a delimited text file or a spreadsheet is read.
struct TableOptions {
    QString objectName;  // empty: the file's name without its extension
    QString sheet;       // empty: the first sheet
    char separator = 0;  // 0: found from the heading line
    WarningSink warning; // empty: the program log, as "ADVARSEL: " + text
};

// What a data file holds, read from its content.
enum class FileKind { Xml, Csv, Ods, Xlsx, Refused };

struct KindFound {
    FileKind kind = FileKind::Refused;
    QString message;         // with Refused: why, for the user
    bool unreadable = false; // refused because the file could not be opened or read
};

// Tells whether a line as read is the XML data file's declaration. The XML reader also tests the
// line after its cleaning; whoever holds the reader passes that test here.
using DeclarationTest = std::function<bool(const QByteArray& line)>;

// A ZIP container is a spreadsheet (ODS or XLSX) or refused; an Excel 97-2003 file is refused;
// a name ending in ".xml" or a declaration line makes the XML data file; anything else is
// delimited text.
KindFound FindKind(const QString& fileName, const DeclarationTest& declaration = {});

// A reader for a delimited text file or a spreadsheet of the given kind. It never returns null:
// a file it cannot read gives a source that has failed.
std::unique_ptr<DataSource> OpenTable(const QString& fileName, FileKind kind,
                                      const TableOptions& options = {});

} // namespace datasource
