#include "datasource/csvreader.h"

#include "datasource/filebytes.h"

#include <QStringDecoder>

#include <csv.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// libcsv does the quoting rules; what it gets is UTF-8 or Windows-1252 (UTF-16 is turned into
// UTF-8 first), so that every separator, quote and line end is one byte. It calls back for every
// field and at every line end; the fields of a block are kept as rows until the table asks for
// them, so a block never holds more than its own rows. The rows and their cells are used again
// and again: a row handed to the table is swapped for the one it had, so that reading a file
// allocates for its widest row, not for every cell.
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
    Row& current() { return rows_[ready_]; }
    void startRow();

    std::vector<Row> rows_{1}; // [next_, ready_) wait for the table; rows_[ready_] is being read
    size_t ready_ = 0;
    size_t next_ = 0;
    size_t cellsInRow_ = 0;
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

void CsvReader::startRow() {
    if (rows_.size() <= ready_)
        rows_.resize(ready_ + 1);
    Row& row = current();
    row.moreCells = false;
    row.lossyColumn = -1;
    cellsInRow_ = 0;
    currentBytes_ = 0;
    fieldsInLine_ = 0;
}

void CsvReader::takeField(const char* field, size_t size) {
    const int column = fieldsInLine_++;
    Row& row = current();
    if (column >= columns_) {
        if (size > 0)
            row.moreCells = true;
        return;
    }
    currentBytes_ += qsizetype(size);
    if (currentBytes_ > kMaxRowBytes) {
        tooLarge_ = true;
        return;
    }
    if (row.cells.size() <= cellsInRow_)
        row.cells.emplace_back();
    QByteArray& cell = row.cells[cellsInRow_++];
    const QByteArrayView bytes(field, qsizetype(size));
    bool ascii = encoding_ == Encoding::Ansi;
    if (!ascii) {
        ascii = true;
        for (char c : bytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        // Into the cell's own bytes when it has room: no allocation.
        cell.resize(bytes.size());
        if (!bytes.isEmpty())
            std::memcpy(cell.data(), bytes.data(), size_t(bytes.size()));
        return;
    }
    bool lossy = false;
    cell = AnsiFromUtf8(bytes, lossy);
    if (lossy && row.lossyColumn < 0)
        row.lossyColumn = column;
}

void CsvReader::endLine(int c) {
    // CR LF ends one line, not two: the LF after a CR that ended a line is no line of its own.
    const bool secondHalf = c == '\n' && lastEnd_ == '\r' && fieldsInLine_ == 0;
    lastEnd_ = c;
    if (secondHalf)
        return;
    ++lines_;
    Row& row = current();
    row.cells.resize(cellsInRow_);
    bool any = row.moreCells;
    for (const QByteArray& cell : row.cells)
        any = any || !cell.isEmpty();
    if (any) {
        row.number = lines_;
        ++ready_;
    }
    startRow();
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
        return next_ < ready_;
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
    while (next_ == ready_) {
        if (finished_ || !failure().isEmpty())
            return false;
        // Every row read is handed over: the next block starts at the first row again, where
        // the row being read (cut by the block's end) moves.
        if (ready_ > 0) {
            std::swap(rows_[0], rows_[ready_]);
            ready_ = next_ = 0;
        }
        if (!feed())
            return false;
    }
    std::swap(row, rows_[next_++]);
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
