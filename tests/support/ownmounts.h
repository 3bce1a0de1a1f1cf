#pragma once

#include <QString>

#include <functional>
#include <optional>

// Runs body in a child process with mounts of its own: whatever it mounts is seen by nobody else
// and is gone when the child ends, however the test ends. As root the child gets a private mount
// namespace; otherwise a user namespace with one. Nothing when this machine allows neither;
// otherwise whether body returned true (use Check from normaluser.h to say what did not hold).
std::optional<bool> WithOwnMounts(const std::function<bool()>& body);

// Inside such a body: shows a folder or file a second time at where (a bind mount), or mounts an
// empty file system of its own there.
bool BindMount(const QString& what, const QString& where);
bool MountScratchFileSystem(const QString& where);
