#pragma once

#include <QByteArrayView>
#include <QString>

// Text meant for people: every message, every line on standard error and every log line passes
// here. Data, object names and file names may hold control characters, which would drive the
// user's terminal (ESC sequences) or forge lines of the log; they are shown escaped instead:
// "\r" and "\n" for the line breaks, "\xHH" for the other C0 controls, DEL and the C1 controls
// (U+0080 to U+009F). A tab stays a tab: it moves nothing but the cursor along its line, and
// templates and data hold tabs on purpose. A backslash stays as it is, as folder names hold it.
namespace platform {

// The text with its control characters escaped; the same text, not copied, when it has none.
QString VisibleText(const QString& text);

// The same for UTF-8 bytes, written from `to` on, which has room for four bytes per byte given;
// returns the end of what was written.
char* WriteVisibleUtf8(char* to, QByteArrayView utf8);

} // namespace platform
