#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

// Lines added to the end of a text file that may be large, such as the log: of what it holds,
// only its byte-order mark and its last line end are read, never the whole.
namespace platform {

// How an append or a probe fails: there is no such file (MissingFile: the open's ENOENT), nothing
// was written; a write or the close failed (operation kAppendWrite), and the file was cut back to
// what it held; or anything else: not a plain file its owner may read and write, nothing written.
inline constexpr char kAppendWrite[] = "append";

// Appends the lines, each ended by CR LF, in the encoding of the file's byte-order mark
// (Windows-1252 without one, "?" for what it lacks); a last line of the file without its line end
// gets one first, so that no line runs into another. The caller holds the file's lock. Links are
// followed as for any file the program writes.
//
// A program killed in the middle of a large append would leave part of a line: while it appends,
// a note beside the file (".NAME.samflyt-append", the file's length before) says so, and the next
// append, or the next save with nothing to add, cuts such a part off before anything else.
Result<void> AppendLines(const QString& path, const QStringList& lines);

// True when an append to the file was cut short and is still to be taken back.
bool AppendInterrupted(const QString& path);
// The file was replaced as a whole: a note of an append cut short no longer concerns it.
void ForgetInterruptedAppend(const QString& path);

// Whether the file can be read, looking at no byte of it; it fails as AppendLines would.
Result<void> ProbeTextFile(const QString& path);

} // namespace platform
