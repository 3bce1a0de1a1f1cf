#include "tokenrule.h"

#include <cstring>

namespace merge {
namespace {

// The first occurrence of token: each place where its first byte stands is found with memchr and
// only there is the rest compared. A token opens with "[", which is rare in a line.
qsizetype findFirst(QByteArrayView text, QByteArrayView token) {
    const char* data = text.data();
    const char* const last = data + text.size() - token.size(); // the last place it fits
    const char first = token.front();
    const qsizetype rest = token.size() - 1;
    for (const char* p = data; p <= last;) {
        p = static_cast<const char*>(std::memchr(p, first, size_t(last - p + 1)));
        if (!p)
            return -1;
        if (SameBytes(p + 1, token.data() + 1, rest))
            return p - data;
        ++p;
    }
    return -1;
}

} // namespace

QByteArray TokenStart(QByteArrayView objectName) {
    QByteArray start;
    start.reserve(objectName.size() + 2);
    return start.append(kTokenOpen).append(objectName).append('.');
}

QByteArray MakeToken(QByteArrayView start, QByteArrayView tag) {
    QByteArray token;
    token.reserve(start.size() + tag.size() + 1);
    token.append(start).append(tag).append(kTokenClose);
    return token.left(kTokenLength);
}

void MakeTokenInto(QByteArray& token, QByteArrayView start, QByteArrayView tag) {
    token.resize(0);
    token.append(start).append(tag).append(kTokenClose);
    if (token.size() > kTokenLength)
        token.truncate(kTokenLength);
}

qsizetype ReplaceFirstInPlace(QByteArray& text, QByteArrayView token, QByteArrayView value) {
    if (token.isEmpty() || token.size() > text.size())
        return -1;
    const qsizetype at = findFirst(text, token);
    if (at < 0)
        return -1;
    const qsizetype grow = value.size() - token.size();
    const qsizetype tail = text.size() - at - token.size();
    if (grow > 0)
        text.resize(text.size() + grow);
    char* data = text.data(); // detached and large enough: the bytes move in place
    if (grow != 0)
        std::memmove(data + at + value.size(), data + at + token.size(), size_t(tail));
    if (!value.isEmpty())
        std::memcpy(data + at, value.data(), size_t(value.size()));
    if (grow < 0)
        text.truncate(text.size() + grow);
    return at;
}

QByteArray ReplaceFirst(const QByteArray& text, QByteArrayView token, QByteArrayView value) {
    QByteArray out = text;
    ReplaceFirstInPlace(out, token, value);
    return out;
}

} // namespace merge
