/*
 * Trims and replaces text without keeping state, and passes open requests to the platform between
 * two cursor changes.
 */
#include "felles.h"

#include "platform/cursor.h"

namespace felles {

// The end is cut first and bounds the start, so text of blanks alone gives an empty string.
QString TrimSpaces(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    qsizetype start = 0;
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start, end - start);
}

qsizetype ReplaceFirstInPlace(QByteArray& text, QByteArrayView token, QByteArrayView value) {
    // indexOf finds an empty token at 0, which would insert the value in front.
    if (token.isEmpty())
        return -1;
    const qsizetype at = QByteArrayView(text).indexOf(token);
    if (at >= 0)
        text.replace(at, token.size(), value);
    return at;
}

// Works on a copy, leaving the caller's bytes untouched.
QByteArray ReplaceFirst(const QByteArray& text, QByteArrayView token, QByteArrayView value) {
    QByteArray out = text;
    ReplaceFirstInPlace(out, token, value);
    return out;
}

void ShellOpen(const QString& target, const QString& parameters, const QString& folder,
               ShellTarget kind) {
    platform::ShowBusyCursor();
    // Nothing is reported: a failed start is ignored.
    platform::ShellExecute(target, parameters, folder, kind);
    platform::ShowDefaultCursor();
}

} // namespace felles
