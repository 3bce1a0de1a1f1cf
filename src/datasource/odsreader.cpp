#include "datasource/sheetreaders.h"

#include <QXmlStreamReader>

// An OpenDocument spreadsheet: content.xml holds every sheet, row by row, each cell with the
// paragraphs the writing program saved as its shown text. Repeated rows and cells (which real
// files use for a million empty rows, or sixteen thousand empty columns) are counted, never
// expanded: a repeated row with text gives its copies one at a time.
namespace datasource::detail {
namespace {

constexpr QStringView kTableNs = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr QStringView kTextNs = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr qint64 kMaxRepeat = qint64(1) << 40;

QStringView attribute(const QXmlStreamReader& xml, QStringView ns, QStringView name) {
    // Through a const list: a loop over the reader's own would copy it first.
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == name && a.namespaceUri() == ns)
            return a.value();
    }
    return {};
}

qint64 repeatOf(const QXmlStreamReader& xml, QStringView name) {
    const QStringView text = attribute(xml, kTableNs, name);
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? qMin(n, kMaxRepeat) : 1;
}

class OdsReader : public RowReader {
public:
    explicit OdsReader(std::unique_ptr<ZipContainer> zip) : zip_(std::move(zip)) {
        device_ = zip_->part("content.xml");
        if (device_)
            xml_.setDevice(device_.get());
    }

    bool open(const QString& sheet, QString& failure);
    bool nextRow(Row& row, int columns) override;

private:
    QXmlStreamReader::TokenType next() { return NextToken(xml_, *device_, depth_); }
    QString partFailure() const { return PartFailure(*zip_, "content.xml", xml_, *device_); }
    bool skipElement();
    template <typename F> bool eachChild(F&& start);
    bool readParagraph(QString& text, qint64 row);
    bool readCell(QString& text, qint64 row);
    bool readRow(Row& row, int columns);

    std::unique_ptr<ZipContainer> zip_;
    std::unique_ptr<ZipPart> device_;
    QXmlStreamReader xml_;
    int depth_ = 0;
    int tableDepth_ = 0;
    bool ended_ = false;
    qint64 rowNumber_ = 0; // rows passed so far
    Row repeated_;         // a row with text still to be given repeatLeft_ more times
    qint64 repeatLeft_ = 0;
};

bool OdsReader::skipElement() {
    const int start = depth_;
    while (depth_ >= start) {
        const auto t = next();
        if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
            return false;
    }
    return true;
}

// Hands each child element of the element just begun to `start`, which reads or skips it; false
// when the part is broken or ends first, or `start` fails.
template <typename F> bool OdsReader::eachChild(F&& start) {
    const int depth = depth_;
    while (true) {
        const auto t = next();
        if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
            return false;
        if (t == QXmlStreamReader::EndElement && depth_ < depth)
            return true;
        if (t == QXmlStreamReader::StartElement && !start())
            return false;
    }
}

bool OdsReader::open(const QString& sheet, QString& failure) {
    if (!device_) {
        failure = zip_->failure();
        return false;
    }
    QStringList names;
    while (true) {
        const auto t = next();
        if (t == QXmlStreamReader::Invalid) {
            failure = partFailure();
            return false;
        }
        if (t == QXmlStreamReader::EndDocument)
            break;
        if (t != QXmlStreamReader::StartElement || xml_.name() != u"table" ||
            xml_.namespaceUri() != kTableNs)
            continue;
        const QString name = attribute(xml_, kTableNs, u"name").toString();
        if (sheet.isEmpty() || name == sheet) {
            tableDepth_ = depth_;
            return true;
        }
        names << name;
        if (!skipElement()) {
            failure = partFailure();
            return false;
        }
    }
    failure = sheet.isEmpty() ? zip_->name() + QStringLiteral(" er et regneark uten ark.")
                              : NoSuchSheet(zip_->name(), sheet, names);
    return false;
}

// The text of a paragraph, its spans, links, spaces, tabs and line breaks; notes left out.
bool OdsReader::readParagraph(QString& text, qint64 row) {
    const int start = depth_;
    while (true) {
        const auto t = next();
        if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
            return false;
        if (t == QXmlStreamReader::EndElement && depth_ < start)
            return true;
        if (t == QXmlStreamReader::Characters) {
            text += xml_.text();
        } else if (t == QXmlStreamReader::StartElement) {
            const QStringView name = xml_.name();
            if (xml_.namespaceUri() == kTextNs && name == u"s") {
                const QStringView c = attribute(xml_, kTextNs, u"c");
                text += QString(c.isEmpty() ? 1 : qBound(1, c.toInt(), 65535), u' ');
            } else if (xml_.namespaceUri() == kTextNs && name == u"tab") {
                text += u'\t';
            } else if (xml_.namespaceUri() == kTextNs && name == u"line-break") {
                text += u'\n';
            } else if (name == u"annotation" || name == u"note") {
                if (!skipElement())
                    return false;
            }
        }
        if (text.size() > kMaxCellBytes) {
            xml_.raiseError(CellTooLarge(zip_->name(), row));
            return false;
        }
    }
}

bool OdsReader::readCell(QString& text, qint64 row) {
    bool first = true;
    return eachChild([&] {
        if (xml_.name() != u"p" || xml_.namespaceUri() != kTextNs)
            return skipElement();
        if (!first)
            text += u'\n';
        first = false;
        return readParagraph(text, row);
    });
}

// One table-row element: its cells into row, its repeat count returned through repeatLeft_.
bool OdsReader::readRow(Row& row, int columns) {
    row.cells.clear();
    row.moreCells = false;
    row.lossyColumn = -1;
    qint64 column = 0;
    qsizetype rowBytes = 0;
    return eachChild([&] {
        const QStringView name = xml_.name();
        const bool covered = name == u"covered-table-cell";
        if (!covered && name != u"table-cell")
            return skipElement();
        const qint64 repeat = repeatOf(xml_, u"number-columns-repeated");
        QString text;
        if (!readCell(text, rowNumber_ + 1))
            return false;
        // A merged cell's value stands in its first cell; the cells it covers are empty.
        if (covered)
            text.clear();
        if (!text.isEmpty()) {
            rowBytes += text.size();
            if (rowBytes > kMaxRowBytes) {
                xml_.raiseError(QStringLiteral("for mye tekst i én rad"));
                return false;
            }
            bool lossy = false;
            const QByteArray ansi = AnsiFromUtf16(text, lossy);
            const qint64 end = qMin<qint64>(column + repeat, columns);
            if (column < end) {
                row.cells.resize(size_t(end));
                for (qint64 c = column; c < end; ++c)
                    row.cells[size_t(c)] = ansi;
                if (lossy && row.lossyColumn < 0)
                    row.lossyColumn = int(column);
            }
            if (column + repeat > columns)
                row.moreCells = true;
        }
        column = qMin(column + repeat, kMaxRepeat);
        return true;
    });
}

bool OdsReader::nextRow(Row& row, int columns) {
    if (repeatLeft_ > 0) {
        --repeatLeft_;
        row = repeated_;
        row.number = ++rowNumber_;
        return true;
    }
    while (!ended_ && failure().isEmpty()) {
        const auto t = next();
        if (t == QXmlStreamReader::Invalid) {
            fail(partFailure());
            return false;
        }
        if (t == QXmlStreamReader::EndDocument ||
            (t == QXmlStreamReader::EndElement && depth_ < tableDepth_)) {
            ended_ = true;
            break;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml_.name();
        if (name == u"table-row") {
            const qint64 repeat = repeatOf(xml_, u"number-rows-repeated");
            if (!readRow(row, columns)) {
                fail(partFailure());
                return false;
            }
            if (row.cells.empty() && !row.moreCells) {
                rowNumber_ = qMin(rowNumber_ + repeat, kMaxRepeat);
                continue;
            }
            row.number = ++rowNumber_;
            if (repeat > 1) {
                repeated_ = row;
                repeatLeft_ = repeat - 1;
            }
            return true;
        }
        // Rows may stand in header rows and groups; columns, shapes and the rest hold no data.
        if (name != u"table-header-rows" && name != u"table-row-group" && name != u"table-rows" &&
            !skipElement()) {
            fail(partFailure());
            return false;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<RowReader> OpenOds(std::unique_ptr<ZipContainer> zip, const QString& sheet,
                                   QString& failure) {
    auto reader = std::make_unique<OdsReader>(std::move(zip));
    if (!reader->open(sheet, failure))
        return nullptr;
    return reader;
}

} // namespace datasource::detail
