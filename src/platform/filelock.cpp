#include "filelock.h"

#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/newfile.h"
#include "platform/trust.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

LockCalls realCalls() {
    return {
        [](const char* path, int flags) { return ::open(path, flags, 0600); },
        [](int fd, int operation) { return ::flock(fd, operation); },
        [](int fd) { return ::close(fd); },
        [](std::chrono::milliseconds span) { std::this_thread::sleep_for(span); },
    };
}

const LockCalls& sys() {
    return LockSystem().get();
}

constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};

QString waitedText(std::chrono::milliseconds wait) {
    return QStringLiteral("ventet ") + QString::number(wait.count()) +
           QStringLiteral(" ms uten å få låsen");
}

// The running user's own lock file in folder, made when missing; -1 with the reason in failure.
int openLockFile(const QString& folder, QString& failure) {
    const LinkFreePath resolved =
        ResolveForWriting(EncodeName(folder) + '/' + QByteArray(kLockFileName));
    if (resolved.error != 0) {
        failure = resolved.refusal.isEmpty() ? ErrorText(resolved.error) : resolved.refusal;
        return -1;
    }
    int fd;
    do {
        fd = sys().open(resolved.path.constData(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failure = ErrorText(errno);
        return -1;
    }
    const FileCalls& files = FileSystem().get();
    struct stat info;
    int err = files.fstat(fd, &info) != 0 ? errno : 0;
    if (err == 0 && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
        failure = FileRefusal(resolved.path, false);
        sys().close(fd);
        return -1;
    }
    // Opened by others while it was: too late to shut them out now, but not again.
    if (err == 0 && (info.st_mode & 077) != 0 && files.fchmod(fd, 0600) != 0)
        err = errno;
    if (err != 0) {
        failure = ErrorText(err);
        sys().close(fd);
        return -1;
    }
    return fd;
}

} // namespace

Seam<LockCalls>& LockSystem() {
    static Seam<LockCalls> seam(realCalls());
    return seam;
}

FolderLock::FolderLock(const QString& file, LockKind kind, std::chrono::milliseconds wait)
    : folder_(QFileInfo(file).path()) {
    const int fd = openLockFile(folder_, failure_);
    if (fd < 0)
        return;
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
