#pragma once

#include <QByteArray>
#include <QList>

// Starting a program with its arguments as bytes: a name that is no valid UTF-8 must reach the
// other program exactly as the file system holds it, which a conversion to text and back cannot
// promise.
namespace platform {

// Starts program (a path, or a name looked up along PATH) with the arguments exactly as given, in
// folder (empty: the current one), detached: the new process is nobody's child here and lives on
// after this one ends. No shell is involved. 0 once the program runs, else the errno of what
// failed (no such program, a folder that cannot be entered, ...).
int SpawnDetached(const QByteArray& program, const QList<QByteArray>& arguments,
                  const QByteArray& folder);

// The same, with a watcher: *statusFd becomes the read end of a pipe (close-on-exec) on which the
// program's exit status arrives as one int when it ends (128 + the signal when one ended it).
// The watcher is detached too; it ends unheard when this process has closed the pipe first.
// On failure *statusFd is -1.
int SpawnWatched(const QByteArray& program, const QList<QByteArray>& arguments,
                 const QByteArray& folder, int* statusFd);

} // namespace platform
