#include "fileio.h"

#include "platform/names.h"
#include "platform/newfile.h"
#include "platform/trust.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A file the program makes is never writable by everyone, whatever the umask says.
constexpr mode_t kNewFileMode = 0664;

int listFolder(const char* folder, QList<QByteArray>& names) {
    names.clear();
    DIR* dir = ::opendir(folder);
    if (!dir)
        return -1;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    const int err = errno;
    ::closedir(dir);
    errno = err;
    return err == 0 ? 0 : -1;
}

FileCalls realCalls() {
    return {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); },
        [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
        [](const char* path, struct stat* info) { return ::stat(path, info); },
        [](const char* path, struct stat* info) { return ::lstat(path, info); },
        [](int fd, struct stat* info) { return ::fstat(fd, info); },
        [](const char* path, char* buffer, size_t size) { return ::readlink(path, buffer, size); },
        [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
            return ::linkat(fromFolder, from, toFolder, to, flags);
        },
        [](const char* path) { return ::unlink(path); },
        [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
        [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
        [](int fd, off_t size) { return ::ftruncate(fd, size); },
        [](int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); },
        [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
        [](int fd, int operation) { return ::flock(fd, operation); },
        listFolder,
    };
}

const FileCalls& sys() {
    return FileSystem().get();
}

bool statName(const QString& name, struct stat& info) {
    return !name.isEmpty() && sys().stat(EncodeName(name).constData(), &info) == 0;
}

// Another user's file in a shared folder is not ours to add to.
bool mayAppendTo(const QByteArray& path, const struct stat& info) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(qMax(slash, qsizetype(1)));
    struct stat holder;
    return sys().stat(folder.constData(), &holder) == 0 && MayUseFile(info, holder);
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

EntryKind KindOf(const QString& name) {
    struct stat info;
    if (!statName(name, info))
        return EntryKind::None;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

Seam<FileCalls>& FileSystem() {
    static Seam<FileCalls> seam(realCalls());
    return seam;
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = sys().open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QString ErrorText(int err) {
    switch (err) {
    case ENOSPC:
        return QStringLiteral("Disken er full");
    case EDQUOT:
        return QStringLiteral("Diskkvoten er brukt opp");
    case EFBIG:
        return QStringLiteral("Filen er for stor");
    case EIO:
        return QStringLiteral("Disken kunne ikke lese eller skrive (inn/ut-feil)");
    case EROFS:
        return QStringLiteral("Disken er skrivebeskyttet");
    case EACCES:
    case EPERM:
        return QStringLiteral("Ingen tilgang");
    case ENOENT:
        return QStringLiteral("Filen eller mappen finnes ikke");
    case ENOTDIR:
        return QStringLiteral("En del av navnet er ikke en mappe");
    case EISDIR:
        return QStringLiteral("Navnet er en mappe");
    case EEXIST:
        return QStringLiteral("Navnet finnes fra før");
    case ENAMETOOLONG:
        return QStringLiteral("Navnet er for langt");
    case ELOOP:
        return QStringLiteral("For mange lenker etter hverandre");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Filen er i bruk");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("For mange åpne filer");
    case ENOMEM:
        return QStringLiteral("Ikke nok minne");
    case ENOTEMPTY:
        return QStringLiteral("Mappen er ikke tom");
    case EXDEV:
        return QStringLiteral("Filen ligger på en annen disk");
    case ENOLCK:
        return QStringLiteral("Filen kan ikke låses");
    case ESTALE:
        return QStringLiteral("Nettverksdisken er ikke lenger tilgjengelig");
    case EINTR:
        return QStringLiteral("Avbrutt");
    case EBADF:
        return QStringLiteral("Filen er ikke åpen");
    default:
        // Rare ones keep the system's own words, with the number to look up.
        return QStringLiteral("Systemfeil ") + QString::number(err) + QStringLiteral(" (") +
               QString::fromLocal8Bit(std::strerror(err)) + u')';
    }
}

OpenedFile OpenFile(const QString& name, OpenMode mode) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // non-blocking only while opening
    QByteArray path = EncodeName(name);
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::Append:
        flags |= O_WRONLY | O_APPEND;
        if (const LinkFreePath resolved = ResolveForWriting(path); resolved.error != 0)
            return {-1, resolved.error};
        else if (!resolved.byKernel)
            path = resolved.path, flags |= O_NOFOLLOW;
        break;
    }
    const int fd = OpenRetrying(path.constData(), flags, kNewFileMode);
    if (fd < 0)
        return {-1, errno};
    struct stat info;
    const bool usable =
        sys().fstat(fd, &info) == 0 &&
        (S_ISREG(info.st_mode) || (mode != OpenMode::Read && S_ISCHR(info.st_mode)));
    if (!usable ||
        (mode == OpenMode::Append && S_ISREG(info.st_mode) && !mayAppendTo(path, info))) {
        sys().close(fd);
        return {-1, EACCES};
    }
    if (!S_ISREG(info.st_mode)) {
        const int now = sys().fcntl(fd, F_GETFL, 0);
        if (now >= 0)
            sys().fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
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
        OpenRetrying(EncodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::Missing : unreadable(ErrorText(errno));
    struct stat info;
    if (sys().fstat(fd, &info) != 0) {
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

WriteOutcome WriteWholeFile(const QString& path, const QByteArray& bytes) {
    NewFile file = NewFile::create(path, NewFile::Kind::Whole);
    if (!file.isOpen())
        return {file.error(), file.refusedLink(), file.reason()};
    int err = WriteAll(file.fd(), bytes.constData(), bytes.size());
    if (err != 0)
        file.abandon();
    else
        err = file.commit();
    if (err != 0)
        return {err, false, ErrorText(err)};
    return {};
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const WriteOutcome outcome = WriteWholeFile(path, bytes);
    if (!outcome && error)
        *error = outcome.reason;
    return bool(outcome);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first, second;
    return sys().stat(EncodeName(a).constData(), &first) == 0 &&
           sys().stat(EncodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace platform
