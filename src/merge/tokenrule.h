#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

// What a token is and how a variable fills it, in one place for the data file's reader, the
// token index, the audit, the block copier's marker and the fuzz oracle.
//
// A token is "[" + object name + "." + tag + "]" in the template's bytes, cut to kTokenLength
// bytes, as the variable table of kMaxVariables slots holds it. A variable fills the first
// occurrence of its token in a line (ReplaceFirst), exactly and case for case, the variables in
// the order of the table.
namespace merge {

inline constexpr int kMaxVariables = 256;
inline constexpr int kTokenLength = 63;
// Every token the reader makes opens with this byte, so a line without it cannot change.
inline constexpr char kTokenOpen = '[';
inline constexpr char kTokenClose = ']';

// "[" + object name + ".": what every token of the object begins with.
QByteArray TokenStart(QByteArrayView objectName);
// start + tag + "]", cut to kTokenLength bytes.
QByteArray MakeToken(QByteArrayView start, QByteArrayView tag);
// The same into token's own memory: a table filled again and again costs no allocation.
void MakeTokenInto(QByteArray& token, QByteArrayView start, QByteArrayView tag);

// The first occurrence of token in text replaced by value; text unchanged when the token does not
// occur. An empty token never occurs. Exact, case-sensitive, on 8-bit text.
QByteArray ReplaceFirst(const QByteArray& text, QByteArrayView token, QByteArrayView value);

// The same in place; returns where the value went, or -1.
qsizetype ReplaceFirstInPlace(QByteArray& text, QByteArrayView token, QByteArrayView value);

// Whether two short runs of bytes are equal, compared in place: for a token of a few bytes a call
// to memcmp costs more than the comparison.
inline bool SameBytes(const char* a, const char* b, qsizetype n) {
    if (n < 8) {
        for (qsizetype i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    // Eight bytes at a time; the last eight may overlap the ones before.
    auto word = [](const char* p) {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    };
    for (qsizetype i = 0; i + 8 < n; i += 8) {
        if (word(a + i) != word(b + i))
            return false;
    }
    return word(a + n - 8) == word(b + n - 8);
}

} // namespace merge
