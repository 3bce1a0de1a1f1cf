#pragma once

#include "platform/shell.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>

// Small helpers the family's units share.
namespace felles {

// The text without blanks (U+0020 only) at either end; tabs and line ends stay.
QString TrimSpaces(const QString& text);

// Hands a file, folder or web address to the desktop to be opened with its program; a program by
// intent (the updater) is started with the parameters as one argument in the given working
// folder. A document is never run, whatever its permission bits say. Nothing is reported: what
// cannot be opened is ignored.
using ShellTarget = platform::ShellTarget;
void ShellOpen(const QString& target, const QString& parameters, const QString& folder,
               ShellTarget kind = ShellTarget::Document);

// The first occurrence of token in text replaced by value; text unchanged when the token does not
// occur. An empty token never occurs. Exact, case-sensitive, on 8-bit text.
QByteArray ReplaceFirst(const QByteArray& text, QByteArrayView token, QByteArrayView value);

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

// The same in place; returns where the value went, or -1.
qsizetype ReplaceFirstInPlace(QByteArray& text, QByteArrayView token, QByteArrayView value);

} // namespace felles
