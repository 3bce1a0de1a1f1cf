#include "oserror.h"

#include "platform/fileio.h"

#include <QFileInfo>

#include <cerrno>

namespace platform {

int WindowsErrorFromErrno(int err, const QString& path) {
    switch (err) {
    case ENOENT:
        // Windows tells a missing file from a missing folder on the way to it.
        return FolderExists(QFileInfo(path).absolutePath()) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ETXTBSY:
    case EBUSY:
        return 32;
    case EEXIST:
        return FolderExists(path) ? 183 : 80;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case ENOTEMPTY:
        return 145;
    case EFBIG:
        return 223;
    default:
        return 31;
    }
}

} // namespace platform
