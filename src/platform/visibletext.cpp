#include "visibletext.h"

#include <cstring>

namespace platform {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool isControl(char32_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

// Writes the escape, at most four characters, into `to`; returns how many.
qsizetype escape(char* to, char32_t c) {
    to[0] = '\\';
    if (c == u'\r' || c == u'\n') {
        to[1] = c == u'\r' ? 'r' : 'n';
        return 2;
    }
    to[1] = 'x';
    to[2] = kHex[(c >> 4) & 0xF];
    to[3] = kHex[c & 0xF];
    return 4;
}

} // namespace

QString VisibleText(const QString& text) {
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    const QChar* first = begin;
    while (first != end && !isControl(first->unicode()))
        ++first;
    if (first == end)
        return text;
    QString out;
    out.reserve(text.size() + 3 * (end - first));
    out.append(QStringView(begin, first));
    for (const QChar* from = first; from != end; ++from) {
        if (!isControl(from->unicode())) {
            out.append(*from);
            continue;
        }
        char escaped[4];
        out.append(QLatin1StringView(escaped, escape(escaped, from->unicode())));
    }
    return out;
}

// C0 controls and DEL are single bytes; a C1 control is 0xC2 followed by 0x80 to 0x9F. No other
// sequence of UTF-8 holds those bytes, so the scan needs no decoding. The runs between them, the
// whole line as a rule, are copied as they are.
char* WriteVisibleUtf8(char* to, QByteArrayView utf8) {
    const char* from = utf8.data();
    const char* const end = from + utf8.size();
    auto mayBeControl = [](unsigned char byte) {
        return byte < 0x20 || byte == 0x7F || byte == 0xC2;
    };
    while (from != end) {
        const char* clean = from;
        while (clean != end && !mayBeControl(static_cast<unsigned char>(*clean)))
            ++clean;
        std::memcpy(to, from, size_t(clean - from));
        to += clean - from;
        from = clean;
        if (from == end)
            break;
        const auto byte = static_cast<unsigned char>(*from);
        if (byte == 0xC2) {
            const auto next = end - from >= 2 ? static_cast<unsigned char>(from[1]) : 0;
            if (next >= 0x80 && next <= 0x9F) {
                to += escape(to, next);
                from += 2;
            } else {
                *to++ = *from++;
            }
        } else if (isControl(byte)) {
            to += escape(to, byte);
            ++from;
        } else {
            *to++ = *from++; // a tab
        }
    }
    return to;
}

} // namespace platform
