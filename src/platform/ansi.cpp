/*
 * Converts between Windows-1252 bytes and UTF-16 text, and reads or writes whole texts in one of
 * four encodings told apart by their byte order mark. One table serves both directions: decoding
 * indexes it, encoding searches it. A character the code page lacks becomes a question mark, a
 * loss that isAnsiText can tell beforehand.
 */
#include "ansi.h"

#include "platform/names.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace platform {
namespace {

// 0x80..0x9F; the rest of the code page is identical to Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The position in the table gives the byte: U+2122 stands at index 25, so it becomes 0x99. The
// five codes that map to themselves, such as 0x81, survive a round trip; other controls of that
// range, such as U+0080, become a question mark.
char encodeOne(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < int(kHighControls.size()); ++i) {
        if (kHighControls[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

namespace {

void decode(QByteArrayView bytes, char16_t* dst) {
    for (char b : bytes) {
        // A plain char may be signed, and a negative value would fail the range test and miss the
        // table.
        const auto u = static_cast<unsigned char>(b);
        *dst++ = (u >= 0x80 && u < 0xA0) ? kHighControls[u - 0x80] : char16_t(u);
    }
}

} // namespace

QString fromAnsi(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    decode(bytes, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

void appendFromAnsi(QString& text, QByteArrayView bytes) {
    const qsizetype at = text.size();
    text.resize(at + bytes.size());
    // The pointer is taken after the resize, which may move the text to new memory.
    decode(bytes, reinterpret_cast<char16_t*>(text.data()) + at);
}

// The caller provides the room, up to three bytes for each input byte; no terminator is written.
// The euro sign, byte 0x80, is U+20AC and goes out as E2 82 AC.
char* writeAnsiAsUtf8(char* to, QByteArrayView bytes) {
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        const char16_t c = (u >= 0x80 && u < 0xA0) ? kHighControls[u - 0x80] : char16_t(u);
        if (c < 0x80) {
            *to++ = char(c);
        } else if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        } else {
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        }
    }
    return to;
}

// Written in place: never more bytes than characters. A log of a million lines passes here.
namespace {

// Writes the text's bytes from `to` on, which has room for one byte per character; returns the
// end of what was written.
char* writeAnsi(char* to, QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character and gives one question mark; a lone half gives one
        // too, through encodeOne.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            *to++ = '?';
            ++i;
            continue;
        }
        *to++ = encodeOne(c.unicode());
    }
    return to;
}

} // namespace

QByteArray toAnsi(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(writeAnsi(out.data(), text) - out.constData());
    return out;
}

// A question mark out of encodeOne means a loss only when the character was not one itself.
bool isAnsiText(QStringView text) {
    for (QChar c : text) {
        if (encodeOne(c.unicode()) == '?' && c != u'?')
            return false;
    }
    return true;
}

// Without a mark the bytes are taken as ANSI, even if they would be valid UTF-8. Empty input gives
// empty text and Ansi.
QString decodeText(QByteArrayView bytes, TextEncoding& found) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = TextEncoding::Utf8Bom;
        return DecodeName(bytes.sliced(3)); // a raw byte that is no UTF-8 is kept
    }
    if (bytes.startsWith("\xFF\xFE")) {
        found = TextEncoding::Utf16LeBom;
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        found = TextEncoding::Utf16BeBom;
        return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.sliced(2));
    }
    found = TextEncoding::Ansi;
    return fromAnsi(bytes);
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + EncodeName(text);
    case TextEncoding::Utf16LeBom:
        // QStringEncoder writes no byte order mark by default, so it is put in front here.
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case TextEncoding::Utf16BeBom:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case TextEncoding::Ansi:
        break;
    }
    return toAnsi(text);
}

// A log of a million lines is encoded straight into its bytes, without a text of the whole first.
QByteArray encodeLines(const QStringList& lines, TextEncoding encoding) {
    // The join only puts breaks between lines, so the last line gets its own; an empty list gets
    // none.
    if (encoding != TextEncoding::Ansi)
        return encodeText(lines.join(QStringLiteral("\r\n")) +
                              (lines.isEmpty() ? QString() : QStringLiteral("\r\n")),
                          encoding);
    qsizetype size = 0;
    // An upper bound, two bytes being for the line break; surrogate pairs make the result shorter,
    // hence the truncation at the end.
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray out(size, Qt::Uninitialized);
    char* to = out.data();
    for (const QString& line : lines) {
        to = writeAnsi(to, line);
        *to++ = '\r';
        *to++ = '\n';
    }
    out.truncate(to - out.constData());
    return out;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR and LF together count as one break, so "a\r\n\nb" gives "a", an empty line and "b".
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A break at the very end opens no further line: "a\r\n" gives one line, and empty text none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace platform
