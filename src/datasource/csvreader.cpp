#include "datasource/csvreader.h"

#include "datasource/filebytes.h"

#include <QStringDecoder>

#include <csv.h>

#include <cstdlib>
#include <deque>
#include <optional>

// libcsv does the quoting rules; what it gets is UTF-8 or Windows-1252 (UTF-16 is turned into
// UTF-8 first), so that every separator, quote and line end is one byte. It calls back for every
// field and at every line end; the fields of a block are kept as rows until the table asks for
// them, so a block never holds more than its own rows.
namespace datasource::detail {
namespace {

constexpr qsizetype kBlock = 64 * 1024;

enum class Encoding { Undecided, Utf8, Ansi };

// libcsv grows a field's buffer through this: a field larger than a cell may be is refused.
void* cappedRealloc(void* p, size_t size) {
    if (size > size_t(kMaxCellBytes) + 1024 * 1024)
        return nullptr;
    return std::realloc(p, size);
}

int noSpace(unsigned char) {
    return 0;
}

int isLineEnd(unsigned char c) {
    return c == '\r' || c == '\n';
}

// Whether the bytes from `from` on are UTF-8; a sequence cut by the end of the block counts.
bool looksUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int more = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n)
                return true;
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return true;
}

class CsvReader : public RowReader {
public:
    CsvReader(FileBytes file, const QString& fileName, char separator)
        : file_(std::move(file)), name_(fileName), separator_(separator) {
        csv_init(&parser_, CSV_STRICT_FINI | CSV_REPALL_NL | CSV_EMPTY_IS_NULL);
        csv_set_space_func(&parser_, noSpace);
        csv_set_term_func(&parser_, isLineEnd);
        csv_set_realloc_func(&parser_, cappedRealloc);
        csv_set_blk_size(&parser_, 64 * 1024);
    }
    ~CsvReader() override { csv_free(&parser_); }
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    bool nextRow(Row& row, int columns) override;

private:
    static void onField(void* field, size_t size, void* self);
    static void onLineEnd(int c, void* self);
    bool start();
    bool feed();
    void takeField(const char* field, size_t size);
    void endLine(int c);

    FileBytes file_;
    QString name_;
    char separator_;
    csv_parser parser_{};
    bool started_ = false;
    bool finished_ = false;
    Encoding encoding_ = Encoding::Undecided;
    std::optional<QStringDecoder> utf16_;
    QByteArray block_;
    std::deque<Row> ready_;
    Row current_;
    qsizetype currentBytes_ = 0;
    int fieldsInLine_ = 0;
    int columns_ = kMaxColumns;
    int lastEnd_ = 0;
    qint64 lines_ = 0;
    bool tooLarge_ = false;
};

void CsvReader::onField(void* field, size_t size, void* self) {
    static_cast<CsvReader*>(self)->takeField(static_cast<const char*>(field), field ? size : 0);
}

void CsvReader::onLineEnd(int c, void* self) {
    static_cast<CsvReader*>(self)->endLine(c);
}

void CsvReader::takeField(const char* field, size_t size) {
    const int column = fieldsInLine_++;
    if (column >= columns_) {
        if (size > 0)
            current_.moreCells = true;
        return;
    }
    currentBytes_ += qsizetype(size);
    if (currentBytes_ > kMaxRowBytes) {
        tooLarge_ = true;
        return;
    }
    QByteArrayView bytes(field, qsizetype(size));
    if (encoding_ == Encoding::Ansi) {
        current_.cells.emplace_back(bytes.toByteArray());
        return;
    }
    bool lossy = false;
    current_.cells.push_back(AnsiFromUtf8(bytes, lossy));
    if (lossy && current_.lossyColumn < 0)
        current_.lossyColumn = column;
}

void CsvReader::endLine(int c) {
    // CR LF ends one line, not two: the LF after a CR that ended a line is no line of its own.
    const bool secondHalf = c == '\n' && lastEnd_ == '\r' && fieldsInLine_ == 0;
    lastEnd_ = c;
    if (secondHalf)
        return;
    ++lines_;
    bool any = current_.moreCells;
    for (const QByteArray& cell : current_.cells)
        any = any || !cell.isEmpty();
    if (any) {
        current_.number = lines_;
        ready_.push_back(std::move(current_));
    }
    current_ = Row();
    currentBytes_ = 0;
    fieldsInLine_ = 0;
}

bool CsvReader::start() {
    started_ = true;
    QByteArray first;
    if (!file_.read(first, kBlock)) {
        fail(file_.failure());
        return false;
    }
    if (first.startsWith("\xEF\xBB\xBF")) {
        first.remove(0, 3);
        encoding_ = Encoding::Utf8;
    } else if (first.startsWith("\xFF\xFE") || first.startsWith("\xFE\xFF")) {
        utf16_.emplace(first.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                    : QStringDecoder::Utf16BE);
        first.remove(0, 2);
        first = QString(utf16_->decode(first)).toUtf8();
        encoding_ = Encoding::Utf8;
    }
    if (separator_ == 0)
        separator_ = FindSeparator(first);
    csv_set_delim(&parser_, static_cast<unsigned char>(separator_));
    block_ = std::move(first);
    return true;
}

// Reads and parses the next block; false when the file has no more.
bool CsvReader::feed() {
    if (!started_) {
        if (!start())
            return false;
    } else {
        if (!file_.read(block_, kBlock)) {
            fail(file_.failure());
            return false;
        }
        if (utf16_ && !block_.isEmpty())
            block_ = QString(utf16_->decode(block_)).toUtf8();
    }
    if (block_.isEmpty() && file_.atEnd()) {
        finished_ = true;
        // Still inside a quoted field at the end: the quote never closed. libcsv would take the
        // rest of the file as the field's text.
        constexpr int kFieldBegun = 2;
        const bool openQuote = parser_.pstate == kFieldBegun && parser_.quoted;
        if (openQuote || csv_fini(&parser_, onField, onLineEnd, this) != 0) {
            fail(QStringLiteral("Et anførselstegn i rad ") + QString::number(lines_ + 1) +
                 QStringLiteral(" i ") + name_ +
                 QStringLiteral(" blir aldri lukket: filen slutter inne i en celle."));
            return false;
        }
        return !ready_.empty();
    }
    if (encoding_ == Encoding::Undecided) {
        for (qsizetype i = 0; i < block_.size(); ++i) {
            if (static_cast<unsigned char>(block_[i]) >= 0x80) {
                encoding_ =
                    looksUtf8(QByteArrayView(block_).sliced(i)) ? Encoding::Utf8 : Encoding::Ansi;
                break;
            }
        }
    }
    const size_t parsed =
        csv_parse(&parser_, block_.constData(), size_t(block_.size()), onField, onLineEnd, this);
    if (tooLarge_ || parsed != size_t(block_.size())) {
        fail(QStringLiteral("Rad ") + QString::number(lines_ + 1) + QStringLiteral(" i ") + name_ +
             QStringLiteral(" holder mer enn ") + QString::number(kMaxRowBytes / (1024 * 1024)) +
             QStringLiteral(" MB tekst og kan ikke leses."));
        return false;
    }
    return true;
}

bool CsvReader::nextRow(Row& row, int columns) {
    columns_ = columns;
    while (ready_.empty()) {
        if (finished_ || !failure().isEmpty() || !feed())
            return false;
    }
    row = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

} // namespace

char FindSeparator(QByteArrayView text) {
    const char candidates[] = {';', ',', '\t', '|'};
    qint64 counts[4] = {};
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '\n' || c == '\r')
                break;
            for (int k = 0; k < 4; ++k)
                counts[k] += c == candidates[k];
        }
    }
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if (counts[k] > counts[best])
            best = k;
    }
    return candidates[best];
}

std::unique_ptr<RowReader> OpenCsv(const QString& fileName, char separator, QString& failure) {
    FileBytes file;
    if (!file.open(fileName)) {
        failure = file.failure();
        return nullptr;
    }
    return std::make_unique<CsvReader>(std::move(file), fileName, separator);
}

} // namespace datasource::detail
