/*
 * Turns one sheet of a workbook into rows of ANSI text, with numbers shown through each cell's
 * number format. OpenXlsx builds an XlsxReader, whose open picks the sheet, loads the date system
 * and the styles, and leaves the sheet's part ready at its start. Each nextRow then pulls tokens
 * until a row with text ends, asking SharedStrings for texts as cells refer to them. Parts are
 * read through PartReader, which relies on NextToken to count the depth. A failure ends the
 * reading for good, so callers must look at the failure text to tell it from an ordinary end.
 */
#include "datasource/numberformat.h"
#include "datasource/sheetreaders.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <vector>

// An Office Open XML workbook: the workbook names the sheets and the date system, its
// relationships name each sheet's part, the styles give each cell's number format, the shared
// strings hold the texts. The sheet is read a row at a time; the shared strings are read only as
// far as the cells read so far need them.
namespace datasource::detail {

// The causes are tried from the most specific to the least. A device that stops early also leaves
// the parser with an error, and a failed read of the file also makes the inflating fail, so
// testing the XML first would hide the real reason.
QString PartFailure(const ZipContainer& zip, const char* part, const QXmlStreamReader& xml,
                    const ZipPart& device) {
    if (device.overran())
        return zip.name() + QStringLiteral(" kan ikke leses: ") + QString::fromUtf8(part) +
               QStringLiteral(" holder mer enn ") +
               QString::number(ZipPart::kMaxRun / (1024 * 1024)) +
               QStringLiteral(" MB i ett stykke (en for stor celle eller en skadet fil).");
    if (!zip.readFailure().isEmpty())
        return zip.readFailure();
    if (device.failedToInflate())
        return zip.name() + QStringLiteral(" er et skadet regneark: ") + QString::fromUtf8(part) +
               QStringLiteral(" kan ikke pakkes ut.");
    return zip.name() + QStringLiteral(" er et skadet regneark: ") + QString::fromUtf8(part) +
           QStringLiteral(" er ikke gyldig XML (linje ") + QString::number(xml.lineNumber()) +
           QStringLiteral(": ") + xml.errorString() + u')';
}

// Lists the sheets there are, so that the user can correct the name: Ark1 and Ark2 end the message
// as "Ark1", "Ark2" and a full stop.
QString NoSuchSheet(const QString& fileName, const QString& sheet, const QStringList& sheets) {
    QStringList quoted;
    for (const QString& s : sheets)
        quoted << u'"' + s + u'"';
    return QStringLiteral("Fant ikke arket \"") + sheet + QStringLiteral("\" i ") + fileName +
           QStringLiteral(". Arkene der er: ") + quoted.join(QStringLiteral(", ")) + u'.';
}

// After a start element, depth is that element's own level, with the root at 1; after an end
// element it is the parent's level. The callers depend on this to recognise the end of the element
// they are in.
QXmlStreamReader::TokenType NextToken(QXmlStreamReader& xml, ZipPart& device, int& depth) {
    const auto t = xml.readNext();
    device.mark();
    // The raised error makes hasError true, so the line below returns Invalid for this very token,
    // and callers handle too deep nesting like any other damage.
    if (t == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
        xml.raiseError(QStringLiteral("for dypt nøstet"));
    else if (t == QXmlStreamReader::EndElement)
        --depth;
    return xml.hasError() ? QXmlStreamReader::Invalid : t;
}

// The size in the message is worked out from the limit itself, so the two stay in step: 16 * 1024
// * 1024 shows as 16 MB.
QString CellTooLarge(const QString& fileName, qint64 row) {
    return QStringLiteral("En celle i rad ") + QString::number(row) + QStringLiteral(" i ") +
           fileName + QStringLiteral(" holder mer enn ") +
           QString::number(kMaxCellBytes / (1024 * 1024)) +
           QStringLiteral(" MB tekst og kan ikke leses.");
}

namespace {

// Reads a part token by token, with a bound on nesting and on bytes without progress.
class PartReader {
public:
    // The name is kept as a pointer and used again in failure(), so its bytes must outlive the
    // reader. When the part can't be opened, device_ stays null and the container holds the
    // reason.
    PartReader(ZipContainer& zip, const char* name) : zip_(zip), name_(name) {
        device_ = zip.part(name);
        if (device_)
            xml_.setDevice(device_.get());
    }
    bool ok() const { return device_ != nullptr; }
    // Requires ok(), since the device is dereferenced unchecked.
    QXmlStreamReader::TokenType next() { return NextToken(xml_, *device_, depth_); }
    QXmlStreamReader& xml() { return xml_; }
    bool failed() const { return xml_.hasError(); }
    QString failure() const {
        return device_ ? PartFailure(zip_, name_, xml_, *device_) : zip_.failure();
    }
    int depth() const { return depth_; }
    // The text of the element just started, what its t elements hold (rPh excluded), up to its end.
    bool collectText(QString& text, qsizetype max) {
        // Call this straight after the start element, while depth_ is still that element's level.
        // Text is appended, so the caller empties the string first.
        const int start = depth_;
        int skip = 0; // inside phonetic runs
        bool inT = false;
        while (true) {
            const auto t = next();
            // False means either damage or too much text; callers tell them apart with failed(),
            // which is true for damage alone.
            if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
                return false;
            if (t == QXmlStreamReader::StartElement) {
                if (xml_.name() == u"rPh")
                    ++skip;
                else if (xml_.name() == u"t" && skip == 0)
                    inT = true;
            } else if (t == QXmlStreamReader::EndElement) {
                // A child's end brings depth_ back to start, not below it. With si at level 2, the
                // end of t gives 2 and the end of si gives 1, which finishes the text.
                if (depth_ < start)
                    return true;
                if (xml_.name() == u"rPh")
                    --skip;
                else if (xml_.name() == u"t")
                    inT = false;
            } else if (t == QXmlStreamReader::Characters && inT) {
                // One text can arrive as several Characters tokens, and one string can have
                // several t elements, hence the appending and the check after each piece.
                text += xml_.text();
                if (text.size() > max)
                    return false;
            }
        }
    }

private:
    ZipContainer& zip_;
    const char* name_;
    // Declared before xml_, so that it is destroyed after the parser that reads from it.
    std::unique_ptr<ZipPart> device_;
    QXmlStreamReader xml_;
    int depth_ = 0;
};

QString attribute(const QXmlStreamReader& xml, QStringView name) {
    // Through a const list: a loop over the reader's own would copy it first.
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& a : attributes) {
        // name() leaves out the namespace prefix, so asking for "id" finds r:id, whatever prefix
        // the file uses, but not sheetId.
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

// "AB12" → column 27 (from 0); -1 when it is no reference.
int columnOf(QStringView ref) {
    // Base 26 with digits from 1 to 26: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28, and the
    // index from 0 is 27.
    qint64 column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 4)
        column = column * 26 + (ref[i++].unicode() - u'A' + 1);
    // The bound leaves room beyond the widest sheet, so a cell a little outside it still counts as
    // a column; "ZZZZ" gives 475254 and is refused.
    return i == 0 || column > kMaxColumns * 2 ? -1 : int(column - 1);
}

// Accepts 1 up to 2^40 - 1. A missing, zero, negative, malformed or larger number gives the
// fallback, which also keeps adding 1 to the result far from overflow.
qint64 parseCount(QStringView text, qint64 fallback) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 && n < (qint64(1) << 40) ? n : fallback;
}

// The normalised path of a relationship's target, from the folder of the part that names it.
QByteArray resolveTarget(const QString& target) {
    // A leading slash means from the root of the container, otherwise from xl/: both
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become "xl/worksheets/sheet1.xml".
    QString path = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    QStringList out;
    for (const QString& piece : path.split(u'/')) {
        if (piece == u"..") {
            // A ".." at the root is dropped, so the path can't climb above the container;
            // "../a.xml" becomes "a.xml".
            if (!out.isEmpty())
                out.removeLast();
        } else if (!piece.isEmpty() && piece != u".") {
            out << piece;
        }
    }
    return out.join(u'/').toUtf8();
}

// Strings lie end to end in pool_, with the start of each in offsets_, which avoids one allocation
// per string. They are kept once read, because cells may refer to them in any order and the part
// is read forward just once.
class SharedStrings {
public:
    SharedStrings(ZipContainer& zip) : zip_(zip) {}
    // The string at index, reading on as far as needed; false with failure() on a damaged part.
    // The view holds until the next call.
    bool get(qint64 index, QStringView& text) {
        text = {};
        // The part is looked for at the first request. A workbook without it leaves reader_ null,
        // and every index then gives an empty text.
        if (!started_) {
            started_ = true;
            if (zip_.has("xl/sharedStrings.xml"))
                reader_ = std::make_unique<PartReader>(zip_, "xl/sharedStrings.xml");
        }
        // Reaching string n means reading those before it, as they are numbered by position. An
        // index past the end reads the part out and sets done_, so later calls read nothing more.
        while (index >= qint64(offsets_.size()) && reader_ && !done_) {
            const auto t = reader_->next();
            if (t == QXmlStreamReader::Invalid) {
                failure_ = reader_->failure();
                return false;
            }
            if (t == QXmlStreamReader::EndDocument) {
                done_ = true;
            } else if (t == QXmlStreamReader::StartElement && reader_->xml().name() == u"si") {
                QString& s = scratch_; // keeps its memory from one string to the next
                s.resize(0);
                if (!reader_->collectText(s, kMaxCellBytes)) {
                    failure_ =
                        reader_->failed() ? reader_->failure() : CellTooLarge(zip_.name(), 0);
                    return false;
                }
                // Two bounds are needed: empty strings add nothing to the pool but still take an
                // entry in offsets_.
                if (pool_.size() + s.size() > kMaxPool || offsets_.size() >= kMaxStrings) {
                    failure_ = zip_.name() + QStringLiteral(" har flere delte tekster enn "
                                                            "Samflyt kan holde.");
                    return false;
                }
                // The offset goes in before the text, so it is the string's start. Empty strings
                // get one too, or the numbers after them would shift.
                offsets_.push_back(pool_.size());
                pool_ += s;
            }
        }
        if (index < 0 || index >= qint64(offsets_.size()))
            return true; // a reference to nothing shows nothing
        // A string ends where the next begins, the last one at the end of the pool. "Ola" and
        // "Kari" give the pool "OlaKari" and offsets 0 and 3, so index 1 is the 4 characters from
        // 3.
        const qsizetype from = offsets_[size_t(index)];
        const qsizetype to =
            size_t(index) + 1 < offsets_.size() ? offsets_[size_t(index) + 1] : pool_.size();
        text = QStringView(pool_).sliced(from, to - from);
        return true;
    }
    const QString& failure() const { return failure_; }

private:
    static constexpr qsizetype kMaxPool = 128 * 1024 * 1024;
    static constexpr size_t kMaxStrings = 16 * 1024 * 1024;
    ZipContainer& zip_;
    std::unique_ptr<PartReader> reader_;
    bool started_ = false;
    bool done_ = false;
    // Appending may move this buffer, which is why a view handed out earlier ends with the next
    // get.
    QString pool_;
    QString scratch_;
    std::vector<qsizetype> offsets_;
    QString failure_;
};

class XlsxReader : public RowReader {
public:
    // strings_ takes its reference from the member zip_, as the parameter has been moved from;
    // this works because zip_ is declared, and so initialised, first.
    XlsxReader(std::unique_ptr<ZipContainer> zip, const WarningSink& warn)
        : zip_(std::move(zip)), warn_(warn), strings_(*zip_) {}

    bool open(const QString& sheet, QString& failure);
    bool nextRow(Row& row, int columns) override;

private:
    bool readWorkbook(const QString& sheet, QByteArray& part, QString& failure);
    bool readStyles(QString& failure);
    QString shown(const QString& type, const QString& value, int style);
    QString shownNumber(double number, int style);

    // Declared before strings_ and sheet_, so it is destroyed after them and their parts are
    // closed while the archive is still open.
    std::unique_ptr<ZipContainer> zip_;
    WarningSink warn_;
    SharedStrings strings_;
    bool date1904_ = false;
    std::vector<int> cellFormats_; // the number format of each cell style
    QHash<int, QString> codes_;    // the workbook's own formats
    // Parsed formats by number format id, filled as cells need them, so a code is not parsed again
    // for each cell.
    QHash<int, std::shared_ptr<NumberFormat>> formats_;
    QSet<QString> namedUnsupported_;
    // sheet_ keeps a pointer into these bytes, so they must not change once it is made.
    QByteArray sheetPart_;
    std::unique_ptr<PartReader> sheet_;
    QString type_;  // of the cell being read
    QString value_; // of the cell being read
    qint64 lastRow_ = 0;
    bool ended_ = false;
};

// Follows two steps: the workbook gives the sheet's relationship id, and the relationships turn
// that id into a part name. Sets date1904_ along the way.
bool XlsxReader::readWorkbook(const QString& sheet, QByteArray& part, QString& failure) {
    QStringList names;
    QStringList ids;
    {
        PartReader wb(*zip_, "xl/workbook.xml");
        if (!wb.ok()) {
            failure = wb.failure();
            return false;
        }
        for (auto t = wb.next(); t != QXmlStreamReader::EndDocument; t = wb.next()) {
            if (t == QXmlStreamReader::Invalid) {
                failure = wb.failure();
                return false;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (wb.xml().name() == u"workbookPr") {
                const QString d = attribute(wb.xml(), u"date1904");
                date1904_ = d == u"1" || d == u"true";
            } else if (wb.xml().name() == u"sheet") {
                // Both lists grow together, even when an attribute is missing, so one index serves
                // for both.
                names << attribute(wb.xml(), u"name");
                ids << attribute(wb.xml(), u"id");
            }
        }
    }
    if (names.isEmpty()) {
        failure = zip_->name() + QStringLiteral(" er et regneark uten ark.");
        return false;
    }
    // An empty sheet name takes the first sheet in workbook order. Otherwise the match is exact,
    // including case.
    qsizetype pick = 0;
    if (!sheet.isEmpty()) {
        pick = names.indexOf(sheet);
        if (pick < 0) {
            failure = NoSuchSheet(zip_->name(), sheet, names);
            return false;
        }
    }
    PartReader rels(*zip_, "xl/_rels/workbook.xml.rels");
    if (!rels.ok()) {
        failure = rels.failure();
        return false;
    }
    for (auto t = rels.next(); t != QXmlStreamReader::EndDocument; t = rels.next()) {
        if (t == QXmlStreamReader::Invalid) {
            failure = rels.failure();
            return false;
        }
        if (t == QXmlStreamReader::StartElement && rels.xml().name() == u"Relationship" &&
            attribute(rels.xml(), u"Id") == ids[pick]) {
            part = resolveTarget(attribute(rels.xml(), u"Target"));
            return true;
        }
    }
    failure = zip_->name() + QStringLiteral(" er et skadet regneark: arket \"") + names[pick] +
              QStringLiteral("\" har ingen del.");
    return false;
}

// Styles are optional: without the part cellFormats_ stays empty, and shownNumber falls back to
// format 0.
bool XlsxReader::readStyles(QString& failure) {
    if (!zip_->has("xl/styles.xml"))
        return true;
    PartReader styles(*zip_, "xl/styles.xml");
    if (!styles.ok()) {
        failure = styles.failure();
        return false;
    }
    bool inCellXfs = false;
    for (auto t = styles.next(); t != QXmlStreamReader::EndDocument; t = styles.next()) {
        if (t == QXmlStreamReader::Invalid) {
            failure = styles.failure();
            return false;
        }
        const QStringView name = styles.xml().name();
        if (t == QXmlStreamReader::StartElement) {
            if (name == u"numFmt") {
                if (codes_.size() < 65536)
                    codes_.insert(attribute(styles.xml(), u"numFmtId").toInt(),
                                  attribute(styles.xml(), u"formatCode"));
            } else if (name == u"cellXfs") {
                inCellXfs = true;
            } else if (name == u"xf" && inCellXfs && styles.depth() == 3) {
                // A cell's s attribute is a position in this list, so the order must be kept: the
                // third xf with numFmtId 14 makes s="2" mean format 14. Other xf lists, and any xf
                // deeper than styleSheet, cellXfs, xf, would shift the positions.
                if (cellFormats_.size() < 65536)
                    cellFormats_.push_back(attribute(styles.xml(), u"numFmtId").toInt());
            }
        } else if (t == QXmlStreamReader::EndElement && name == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return true;
}

bool XlsxReader::open(const QString& sheet, QString& failure) {
    if (!readWorkbook(sheet, sheetPart_, failure) || !readStyles(failure))
        return false;
    // Tested before the part is opened, to give a message saying that the sheet's part is missing
    // rather than unreadable.
    if (!zip_->has(sheetPart_.constData())) {
        failure = zip_->name() + QStringLiteral(" er et skadet regneark: ") +
                  QString::fromUtf8(sheetPart_) + QStringLiteral(" mangler.");
        return false;
    }
    sheet_ = std::make_unique<PartReader>(*zip_, sheetPart_.constData());
    if (!sheet_->ok()) {
        failure = sheet_->failure();
        return false;
    }
    return true;
}

QString XlsxReader::shownNumber(double number, int style) {
    // A style outside the list, negative ones included, counts as format 0.
    const int id =
        style >= 0 && size_t(style) < cellFormats_.size() ? cellFormats_[size_t(style)] : 0;
    auto found = formats_.find(id);
    if (found == formats_.end()) {
        // The workbook's own code wins over the built-in one for the same id; with neither,
        // General is used.
        QString code = codes_.value(id);
        if (code.isEmpty())
            code = BuiltinFormatCode(id);
        auto format =
            std::make_shared<NumberFormat>(code.isEmpty() ? QStringLiteral("General") : code);
        // Remembered by code and not by id, so two ids with the same unsupported code give one
        // warning.
        if (!format->supported() && !namedUnsupported_.contains(code)) {
            namedUnsupported_.insert(code);
            const QString text = QStringLiteral("Tallformatet \"") + code +
                                 QStringLiteral("\" i ") + zip_->name() +
                                 QStringLiteral(" kan ikke vises slik; tallene vises som Standard");
            if (warn_)
                warn_(text);
        }
        found = formats_.insert(id, std::move(format));
    }
    return found.value()->format(number, date1904_);
}

QString XlsxReader::shown(const QString& type, const QString& value, int style) {
    if (type == u"b")
        return value.trimmed() == u"1" ? QStringLiteral("SANN") : QStringLiteral("USANN");
    // These types carry their text directly, so the number format is not applied.
    if (type == u"e" || type == u"str" || type == u"inlineStr")
        return value;
    if (value.isEmpty())
        return {};
    if (type == u"d") {
        QDateTime when = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!when.isValid())
            return value;
        // Keeps the clock time as read and places it in UTC like the epoch, so no daylight saving
        // shift enters the difference. 2024-01-01T12:00 comes out as 45292.5 days.
        when.setTimeSpec(Qt::UTC);
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        return shownNumber(double(epoch.msecsTo(when)) / 86400000.0, style);
    }
    bool ok = false;
    // Reached by cells with no type or one not handled above. A value that is no number is shown
    // as it stands.
    const double number = ParseNumber(value, &ok);
    return ok ? shownNumber(number, style) : value;
}

// Rows without text are passed over within the same call, so row.number can jump between calls.
bool XlsxReader::nextRow(Row& row, int columns) {
    if (ended_ || !failure().isEmpty())
        return false;
    row.cells.clear();
    row.moreCells = false;
    row.lossyColumn = -1;
    qsizetype rowBytes = 0;
    bool inRow = false;
    int nextColumn = 0;
    while (true) {
        const auto t = sheet_->next();
        if (t == QXmlStreamReader::Invalid) {
            fail(sheet_->failure());
            return false;
        }
        if (t == QXmlStreamReader::EndDocument) {
            ended_ = true;
            return false;
        }
        QXmlStreamReader& xml = sheet_->xml();
        if (t == QXmlStreamReader::StartElement && xml.name() == u"row") {
            inRow = true;
            row.cells.clear();
            row.moreCells = false;
            row.lossyColumn = -1;
            rowBytes = 0;
            nextColumn = 0;
            // A row without a usable number follows the one before it: after row 7 it becomes 8.
            lastRow_ = parseCount(attribute(xml, u"r"), lastRow_ + 1);
            row.number = lastRow_;
        } else if (t == QXmlStreamReader::StartElement && xml.name() == u"c" && inRow) {
            // The type and the value keep their memory from one cell to the next.
            QString& type = type_;
            type.resize(0);
            int style = 0;
            int column = nextColumn;
            // Through a const list: a loop over the reader's own would copy it first.
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                if (a.name() == u"t") {
                    type.append(a.value());
                } else if (a.name() == u"r") {
                    // A cell without a usable reference keeps the column after the previous cell.
                    // "C5" gives column 2, and an unreferenced cell after it gets 3.
                    if (const int c = a.value().isEmpty() ? -1 : columnOf(a.value()); c >= 0)
                        column = c;
                } else if (a.name() == u"s") {
                    style = a.value().toInt();
                }
            }
            nextColumn = column + 1;
            // The cell's value: <v>, or the text runs of <is>; a formula's <f> is passed over.
            QString& value = value_;
            value.resize(0);
            // The level of the cell itself; the inner loop runs until an end element brings the
            // depth below it, so the cell is consumed whole whatever it contains.
            const int depth = sheet_->depth();
            bool inValue = false;
            while (true) {
                const auto ct = sheet_->next();
                if (ct == QXmlStreamReader::Invalid || ct == QXmlStreamReader::EndDocument) {
                    fail(sheet_->failed() ? sheet_->failure()
                                          : zip_->name() + QStringLiteral(" er avkuttet."));
                    return false;
                }
                if (ct == QXmlStreamReader::EndElement && sheet_->depth() < depth)
                    break;
                if (ct == QXmlStreamReader::StartElement && xml.name() == u"v") {
                    inValue = true;
                } else if (ct == QXmlStreamReader::EndElement && xml.name() == u"v") {
                    inValue = false;
                } else if (ct == QXmlStreamReader::StartElement && xml.name() == u"is") {
                    // Returns with the end of is already consumed and the depth back at the cell's
                    // level, so the loop goes on to find the cell's own end.
                    if (!sheet_->collectText(value, kMaxCellBytes)) {
                        fail(sheet_->failed() ? sheet_->failure()
                                              : CellTooLarge(zip_->name(), row.number));
                        return false;
                    }
                    // Overrides the t attribute, so inline text is never taken for a number or a
                    // shared string index.
                    type = QStringLiteral("inlineStr");
                } else if (ct == QXmlStreamReader::Characters && inValue) {
                    value += xml.text();
                    if (value.size() > kMaxCellBytes) {
                        fail(CellTooLarge(zip_->name(), row.number));
                        return false;
                    }
                }
            }
            // Declared outside the branches because text may point into it until the conversion
            // below.
            QString formatted;
            QStringView text;
            if (type == u"s") {
                bool isIndex = false;
                // A malformed index becomes -1, which get answers with an empty text without
                // reading further.
                const qint64 index = QStringView(value).trimmed().toLongLong(&isIndex);
                if (!strings_.get(isIndex ? index : -1, text)) {
                    fail(strings_.failure());
                    return false;
                }
            } else {
                formatted = shown(type, value, style);
                text = formatted;
            }
            // Cells with no text to show, such as those with just a style, leave no trace, so a
            // row made up of them is not returned.
            if (text.isEmpty())
                continue;
            if (column >= columns) {
                row.moreCells = true;
                continue;
            }
            // Counted before conversion, and for kept cells alone, since those beyond the wanted
            // columns take no memory.
            rowBytes += text.size();
            if (rowBytes > kMaxRowBytes) {
                fail(QStringLiteral("Rad ") + QString::number(row.number) + QStringLiteral(" i ") +
                     zip_->name() + QStringLiteral(" holder for mye tekst til å leses."));
                return false;
            }
            // Grows to the last cell with text, leaving gaps empty: a row with text in C alone has
            // 3 cells, the first two empty. It may be shorter than the number of columns asked
            // for.
            if (size_t(column) >= row.cells.size())
                row.cells.resize(size_t(column) + 1);
            bool lossy = false;
            row.cells[size_t(column)] = AnsiFromUtf16(text, lossy);
            // Takes the lowest column rather than the first met, as references need not come in
            // order.
            if (lossy && (row.lossyColumn < 0 || column < row.lossyColumn))
                row.lossyColumn = column;
        } else if (t == QXmlStreamReader::EndElement && xml.name() == u"row") {
            inRow = false;
            if (!row.cells.empty() || row.moreCells)
                return true;
        } else if (t == QXmlStreamReader::EndElement && xml.name() == u"sheetData") {
            // What follows the rows in the part is not read, and ended_ keeps later calls away
            // from the parser.
            ended_ = true;
            return false;
        }
    }
}

} // namespace

std::unique_ptr<RowReader> OpenXlsx(std::unique_ptr<ZipContainer> zip, const QString& sheet,
                                    const WarningSink& warn, QString& failure) {
    // The reader takes over the container, so if open fails the archive is closed when this
    // function returns.
    auto reader = std::make_unique<XlsxReader>(std::move(zip), warn);
    if (!reader->open(sheet, failure))
        return nullptr;
    return reader;
}

} // namespace datasource::detail
