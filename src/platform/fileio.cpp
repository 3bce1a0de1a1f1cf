#include "fileio.h"

#include "platform/names.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kMaxLinks = 40; // as the kernel allows on one path
// A file the program makes is never writable by everyone, whatever the umask says.
constexpr mode_t kNewFileMode = 0664;
// A new file is named target + kTemporaryMark + letters and digits for the moment between being
// whole and taking the target's place.
constexpr char kTemporaryMark[] = ".tmp-";
// A temporary older than this was left by a program that died in that moment.
constexpr int kStaleSeconds = 60;

FileCalls realCalls() {
    return {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); },
        [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
}

const FileCalls& sys() {
    return FileSystem().get();
}

int openRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = sys().open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file a name finally stands for when every link on the way is followed (the name itself
// when it is no link); a missing end is fine. Empty after too many links.
QByteArray resolveLinks(const QByteArray& path) {
    QByteArray current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info;
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return current;
        target.truncate(n);
        current = target.startsWith('/') ? target : folderOf(current) + '/' + target;
    }
    return {};
}

// An unnamed file in the folder, or -1 where the file system cannot make one.
int openUnnamed(const QByteArray& folder) {
#ifdef O_TMPFILE
    return openRetrying(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    Q_UNUSED(folder);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the unnamed file fd a fresh name beside target; empty when it could not.
QByteArray nameUnnamed(int fd, const QByteArray& target) {
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = target + kTemporaryMark +
                                QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// Writes bytes into a new file beside target and returns its name; empty, with *err set, when it
// could not. The bytes go to an unnamed file that is named only once it is whole, so a crash
// leaves nothing behind; where the file system has no unnamed files a named one is used.
QByteArray writeBeside(const QByteArray& target, const QByteArray& bytes, mode_t mode, int* err) {
    if (const int fd = openUnnamed(folderOf(target)); fd >= 0) {
        ::fchmod(fd, mode);
        *err = WriteAll(fd, bytes.constData(), bytes.size());
        const QByteArray name = *err == 0 ? nameUnnamed(fd, target) : QByteArray();
        const int closeError = CloseFile(fd);
        if (*err != 0)
            return {};
        if (!name.isEmpty()) {
            if (closeError == 0)
                return name;
            ::unlink(name.constData());
            *err = closeError;
            return {};
        }
        // It could not be named (no /proc, say): write a named file instead.
    }
    QByteArray name = target + kTemporaryMark + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return {};
    }
    ::fchmod(fd, mode);
    *err = WriteAll(fd, bytes.constData(), bytes.size());
    if (const int closed = CloseFile(fd); *err == 0)
        *err = closed;
    if (*err == 0)
        return name;
    ::unlink(name.constData());
    return {};
}

// Removes what programs killed between naming a new file and putting it in place left beside
// target; only old ones, as a younger one may be another program's on its way in.
void sweepStaleTemporaries(const QByteArray& target) {
    const QByteArray folder = folderOf(target);
    const QByteArray prefix = target.mid(target.lastIndexOf('/') + 1) + kTemporaryMark;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() == prefix.size())
            continue;
        const QByteArrayView tail = name.sliced(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(uchar(c)); }))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > kStaleSeconds)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool statName(const QString& name, struct stat& info) {
    return !name.isEmpty() && ::stat(EncodeName(name).constData(), &info) == 0;
}

} // namespace

bool FileExists(const QString& name) {
    struct stat info;
    return statName(name, info) && !S_ISDIR(info.st_mode);
}

bool FolderExists(const QString& name) {
    struct stat info;
    return statName(name, info) && S_ISDIR(info.st_mode);
}

bool IsReadOnly(const QString& name) {
    struct stat info;
    return statName(name, info) && (info.st_mode & S_IWUSR) == 0;
}

Seam<FileCalls>& FileSystem() {
    static Seam<FileCalls> seam(realCalls());
    return seam;
}

QString ErrorText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

OpenedFile OpenFile(const QString& name, OpenMode mode) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // non-blocking only while opening
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::Append:
        flags |= O_WRONLY | O_APPEND;
        break;
    case OpenMode::Create:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    }
    const int fd = openRetrying(EncodeName(name).constData(), flags, kNewFileMode);
    if (fd < 0)
        return {-1, errno};
    struct stat info;
    const bool usable =
        ::fstat(fd, &info) == 0 &&
        (S_ISREG(info.st_mode) || (mode != OpenMode::Read && S_ISCHR(info.st_mode)));
    if (!usable) {
        sys().close(fd);
        return {-1, EACCES};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, 0};
}

ssize_t ReadSome(int fd, char* buffer, qsizetype size) {
    ssize_t n;
    do {
        n = sys().read(fd, buffer, size_t(size));
    } while (n < 0 && errno == EINTR);
    return n;
}

int WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = sys().write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A short write is no error by itself: the next call says why it stopped.
        data += n;
        size -= n;
    }
    return 0;
}

int CloseFile(int fd) {
    return sys().close(fd) == 0 || errno == EINTR ? 0 : errno;
}

ReadOutcome ReadWholeFile(const QString& name, QByteArray& bytes, QString* reason) {
    bytes.clear();
    auto unreadable = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return ReadOutcome::Unreadable;
    };
    const int fd =
        openRetrying(EncodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::Missing : unreadable(ErrorText(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        sys().close(fd);
        return unreadable(ErrorText(err));
    }
    if (!S_ISREG(info.st_mode)) {
        sys().close(fd);
        return unreadable(S_ISDIR(info.st_mode) ? ErrorText(EISDIR)
                                                : QStringLiteral("ikke en vanlig fil"));
    }
    if ((info.st_mode & S_IRUSR) == 0) {
        sys().close(fd);
        return unreadable(ErrorText(EACCES));
    }
    bytes.reserve(qsizetype(info.st_size));
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = ReadSome(fd, block, sizeof block);
        if (n == 0)
            break;
        if (n < 0) {
            const int err = errno;
            sys().close(fd);
            bytes.clear();
            return unreadable(ErrorText(err));
        }
        bytes.append(block, n);
    }
    sys().close(fd);
    return ReadOutcome::Read;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [error](int err) {
        if (error)
            *error = ErrorText(err);
        return false;
    };
    const QByteArray target = resolveLinks(EncodeName(path));
    if (target.isEmpty())
        return fail(ELOOP);
    struct stat old;
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? old.st_mode & 07777
                                                              : kNewFileMode & ~currentUmask();

    sweepStaleTemporaries(target);
    int err = 0;
    const QByteArray temporary = writeBeside(target, bytes, mode, &err);
    if (temporary.isEmpty())
        return fail(err);
    // No flush to the disk here: the rename alone makes the change all or nothing for every
    // reader, and waiting for the disk would also wait for every other file written before.
    if (sys().rename(temporary.constData(), target.constData()) == 0)
        return true;
    err = errno;
    ::unlink(temporary.constData());
    return fail(err);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first, second;
    return ::stat(EncodeName(a).constData(), &first) == 0 &&
           ::stat(EncodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace platform
