/*
 * Turns a single stat call, links followed, into a value that can be compared whole.
 */
#include "filestamp.h"

#include "platform/fileio.h"
#include "platform/names.h"

#include <sys/stat.h>

namespace platform {

FileStamp StampOf(const QString& name) {
    struct stat info;
    // Every failure gives the same default stamp, so two failed looks compare equal.
    if (name.isEmpty() || FileSystem().get().stat(EncodeName(name).constData(), &info) != 0)
        return {};
    auto nanoseconds = [](const struct timespec& t) {
        // 2 s and 5 ns give 2000000005.
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return {true,
            info.st_dev,
            info.st_ino,
            info.st_size,
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

} // namespace platform
