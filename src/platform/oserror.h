#pragma once

#include <QString>

namespace platform {

// The Windows error number the family's programs report for an errno of a call on path:
// 2 file not found, 3 path not found, 5 access denied, 32 in use, 112 disk full, 183 already
// exists (for a folder) and so on.
int WindowsErrorFromErrno(int err, const QString& path);

} // namespace platform
