#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

namespace platform {

// Tells one version of a file from another without reading it: which file it is, its size and
// its times. A replaced file has another inode; one written in place has other times, unless it
// was written twice within one tick of the file system's clock and kept its size.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // of the inode, nanoseconds
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file the name leads to; exists is false when there is none (or no telling).
FileStamp StampOf(const QString& name);

} // namespace platform
