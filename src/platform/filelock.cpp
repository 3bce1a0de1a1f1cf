#include "filelock.h"

#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/newfile.h"
#include "platform/trust.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const FileCalls& sys() {
    return FileSystem().get();
}

constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};

QString waitedText(std::chrono::milliseconds wait) {
    return QStringLiteral("ventet ") + QString::number(wait.count()) +
           QStringLiteral(" ms uten å få låsen");
}

// The running user's own lock file in folder, made when missing (mode 0600).
Result<int> openLockFile(const QString& folder) {
    const Result<ResolvedPath> resolved =
        ResolveForWriting(EncodeName(folder) + '/' + QByteArray(kLockFileName));
    if (!resolved)
        return resolved.failure();
    const QByteArray& path = resolved->path;
    int fd;
    do {
        fd = sys().open(path.constData(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Failure{errno, "open", DecodeName(path)};
    const auto failed = [fd](Failure failure) {
        sys().close(fd);
        return failure;
    };
    struct stat info;
    if (sys().fstat(fd, &info) != 0)
        return failed({errno, "fstat", DecodeName(path)});
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return failed(FileRefusal(path, false));
    // Opened by others while it was: too late to shut them out now, but not again.
    if ((info.st_mode & 077) != 0 && sys().fchmod(fd, 0600) != 0)
        return failed({errno, "fchmod", DecodeName(path)});
    return fd;
}

} // namespace

FolderLock::FolderLock(const QString& file, LockKind kind, std::chrono::milliseconds wait)
    : folder_(FolderPart(file)) {
    const Result<int> opened = openLockFile(folder_);
    if (!opened) {
        failure_ = FailureText(opened.failure());
        return;
    }
    const int fd = *opened;
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // Tries without blocking, with short pauses between, so that the wait is bounded without a
    // timer or a signal. The pauses are counted rather than the clock read, so a double that
    // does not really pause still ends the wait.
    std::chrono::milliseconds waited{0};
    std::chrono::milliseconds pause = kFirstPause;
    for (;;) {
        if (sys().flock(fd, operation) == 0) {
            fd_ = fd;
            return;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK || waited >= wait) {
            sys().close(fd);
            failure_ = err == EWOULDBLOCK ? waitedText(waited) : ErrorText(err);
            return;
        }
        const std::chrono::milliseconds step = std::min(pause, wait - waited);
        sys().pause(step);
        waited += step;
        pause = std::min(pause * 2, kLongestPause);
    }
}

FolderLock::~FolderLock() {
    // Closing the descriptor lets the lock go.
    if (fd_ >= 0)
        sys().close(fd_);
}

} // namespace platform
