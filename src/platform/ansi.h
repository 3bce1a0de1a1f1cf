#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// The ANSI code page is Windows-1252 on every platform we run on. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same number, so
// every byte survives a round trip through UTF-16 unchanged.
namespace platform {

QString fromAnsi(QByteArrayView bytes);
// The same, appended to text: no text of its own is made.
void appendFromAnsi(QString& text, QByteArrayView bytes);

// The same characters as UTF-8 bytes, written from `to` on, which has room for three bytes per
// byte given; returns the end of what was written. No text is made on the way.
char* writeAnsiAsUtf8(char* to, QByteArrayView bytes);

// A character that Windows-1252 lacks becomes "?" (one per character, surrogate pairs included).
QByteArray toAnsi(QStringView text);

// True when every character of the text has its own byte in Windows-1252.
bool isAnsiText(QStringView text);

// Text files that carry a byte-order mark are read and written back in that encoding; the rest
// are Windows-1252 without a mark. In UTF-8 a byte that is no valid UTF-8 is kept as a name keeps
// it (platform/names.h), so it is written back as the same byte.
enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom };
QString decodeText(QByteArrayView bytes, TextEncoding& found);
QByteArray encodeText(const QString& text, TextEncoding encoding);

// The lines, each ended by CR LF, as encodeText would write them joined.
QByteArray encodeLines(const QStringList& lines, TextEncoding encoding);

// The lines of a text: CR LF, LF and a lone CR all end a line; a final line end adds no line.
QStringList splitLines(const QString& text);

} // namespace platform
