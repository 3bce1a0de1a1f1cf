/*
 * Opens, reads, writes and examines files through a replaceable table of system calls, which
 * realCalls fills with the real ones. Failures travel as an errno, the name of the operation and a
 * path. MissingFile and FailureText decide by that operation name, so its spelling is part of the
 * contract between the functions. Descriptors handed out belong to the caller, who ends them with
 * CloseFile or the table's close. Whole files are written through NewFile, which is either
 * committed or abandoned.
 */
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
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// A file the program makes is never writable by everyone, whatever the umask says.
constexpr mode_t kNewFileMode = 0664;

// Takes over the open folder and closes it whether or not the reading succeeds. Names are added to
// the list, so the callers empty it first.
int listDir(DIR* dir, QList<QByteArray>& names, bool hiddenOnly = false) {
    // readdir gives null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != ".." && (!hiddenOnly || name.startsWith('.')))
            names.append(name.toByteArray());
    }
    const int err = errno;
    ::closedir(dir);
    // closedir may overwrite errno, and the caller reports the reading's error, not the closing's.
    errno = err;
    return err == 0 ? 0 : -1;
}

int listHidden(const char* folder, QList<QByteArray>& names) {
    names.clear();
    DIR* dir = ::opendir(folder);
    return dir ? listDir(dir, names, true) : -1;
}

// A listing of its own, so that reading it moves nothing of the folder's descriptor.
int listFolderAt(int folder, QList<QByteArray>& names) {
    names.clear();
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // On success the folder stream owns the descriptor and closedir closes it; only when fdopendir
    // fails must it be closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return listDir(dir, names);
}

// The lambdas give the variadic open, openat and fcntl fixed parameters. The fcntl entry takes an
// int, so commands that need a pointer cannot go through it.
FileCalls realCalls() {
    FileCalls calls;
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.openat = [](int folder, const char* name, int flags, mode_t mode) {
        return ::openat(folder, name, flags, mode);
    };
    calls.read = [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); };
    calls.pread = [](int fd, void* buffer, size_t size, off_t offset) {
        return ::pread(fd, buffer, size, offset);
    };
    calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    calls.stat = [](const char* path, struct stat* info) { return ::stat(path, info); };
    calls.lstat = [](const char* path, struct stat* info) { return ::lstat(path, info); };
    calls.fstat = [](int fd, struct stat* info) { return ::fstat(fd, info); };
    calls.statx = [](int folder, const char* name, int flags, unsigned mask, struct statx* info) {
        return ::statx(folder, name, flags, mask, info);
    };
    calls.readlink = [](const char* path, char* buffer, size_t size) {
        return ::readlink(path, buffer, size);
    };
    calls.realpath = [](const char* path, char* resolved) { return ::realpath(path, resolved); };
    calls.linkat = [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
        return ::linkat(fromFolder, from, toFolder, to, flags);
    };
    calls.unlink = [](const char* path) { return ::unlink(path); };
    calls.unlinkat = [](int folder, const char* name, int flags) {
        return ::unlinkat(folder, name, flags);
    };
    calls.mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
    calls.ftruncate = [](int fd, off_t size) { return ::ftruncate(fd, size); };
    calls.lseek = [](int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); };
    calls.fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.listHidden = listHidden;
    calls.listFolderAt = listFolderAt;
    calls.dlopen = [](const char* path, int flags) { return ::dlopen(path, flags); };
    calls.pause = [](std::chrono::milliseconds span) { std::this_thread::sleep_for(span); };
    return calls;
}

const FileCalls& sys() {
    return FileSystem().get();
}

// Links are followed, so a link that leads nowhere counts as no file. Any failure reads as false,
// a folder that may not be searched included.
bool statName(const QString& name, struct stat& info) {
    return !name.isEmpty() && sys().stat(EncodeName(name).constData(), &info) == 0;
}

// Another user's file in a shared folder is not ours to add to.
bool mayAppendTo(const QByteArray& path, const struct stat& info) {
    // The folder of "/x/a.txt" is "/x", that of "/a.txt" is "/" (at least one character is kept),
    // and that of "a.txt" is ".".
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(qMax(slash, qsizetype(1)));
    struct stat holder;
    return sys().stat(folder.constData(), &holder) == 0 && MayUseFile(info, holder);
}

} // namespace

// Anything but a folder counts, devices and pipes too; KindOf tells those from plain files.
bool FileExists(const QString& name) {
    struct stat info;
    return statName(name, info) && !S_ISDIR(info.st_mode);
}

bool FolderExists(const QString& name) {
    struct stat info;
    return statName(name, info) && S_ISDIR(info.st_mode);
}

// Looks at the owner's write bit alone, not at what the running user may do. A missing file is not
// read-only.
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

// Built at the first call, so it can be used during the start-up of other static objects.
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

// Gives the Norwegian text shown for an errno. One without a text of its own, such as EINVAL on
// Linux, becomes "Systemfeil 22 (Invalid argument)", the part in brackets being the system's.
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

// Neither mode creates a file: a missing one fails with ENOENT from "open", or from resolving the
// name, and MissingFile recognises both.
Result<int> OpenFile(const QString& name, OpenMode mode, FileIdentity* identity) {
    // Without O_NONBLOCK, opening a pipe with nobody at the other end would hang before its type
    // could be checked. O_NOCTTY keeps a terminal from becoming the controlling one.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // non-blocking only while opening
    QByteArray path = EncodeName(name);
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::Append:
        flags |= O_WRONLY | O_APPEND;
        // When the name was resolved here and not left to the kernel, the resolved path is opened
        // with O_NOFOLLOW, so a link put in its last place meanwhile makes the open fail.
        if (const Result<ResolvedPath> resolved = ResolveForWriting(path); !resolved)
            return resolved.failure();
        else if (!resolved->byKernel)
            path = resolved->path, flags |= O_NOFOLLOW;
        break;
    }
    const int fd = OpenRetrying(path.constData(), flags, kNewFileMode);
    if (fd < 0)
        return Failure{errno, "open", name};
    struct stat info;
    // Appending also accepts character devices, such as /dev/null or a terminal; reading accepts
    // plain files only.
    const bool usable =
        sys().fstat(fd, &info) == 0 &&
        (S_ISREG(info.st_mode) || (mode != OpenMode::Read && S_ISCHR(info.st_mode)));
    if (!usable ||
        (mode == OpenMode::Append && S_ISREG(info.st_mode) && !mayAppendTo(path, info))) {
        sys().close(fd);
        return Failure{EACCES, "open", name};
    }
    // Plain files ignore the flag, but a device left non-blocking could answer a write with
    // EAGAIN, which WriteAll reports as a failure.
    if (!S_ISREG(info.st_mode)) {
        const int now = sys().fcntl(fd, F_GETFL, 0);
        if (now >= 0)
            sys().fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    // Taken from the open descriptor, so it names the file actually opened even if the name has
    // since moved to another.
    if (identity)
        *identity = {info.st_dev, info.st_ino};
    return fd;
}

// May give fewer bytes than asked for, 0 at the end and -1 with errno set, so a caller that needs
// them all has to loop.
ssize_t ReadSome(int fd, char* buffer, qsizetype size) {
    ssize_t n;
    do {
        n = sys().read(fd, buffer, size_t(size));
    } while (n < 0 && errno == EINTR);
    return n;
}

// After a failure part of the data may already be written. The path is left empty because only the
// descriptor is known here; callers add their own.
Result<void> WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = sys().write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure{errno, "write", {}};
        }
        // A short write is no error by itself: the next call says why it stopped.
        data += n;
        size -= n;
    }
    return {};
}

Result<void> CloseFile(int fd) {
    // Linux has released the descriptor even when close reports EINTR; a second close could hit
    // one another thread has just opened. Other errors count, since some file systems report a
    // failed write only here.
    if (sys().close(fd) == 0 || errno == EINTR)
        return {};
    return Failure{errno, "close", {}};
}

Result<int> OpenScratchFile(const QString& folder) {
#ifdef O_TMPFILE
    // O_TMPFILE makes a file without a name in the folder, so it disappears with its last
    // descriptor unless it is linked to a name first.
    const int fd =
        OpenRetrying(EncodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failure{errno, "open", folder};
    return fd;
#else
    // The same error open gives on a file system without O_TMPFILE, so a caller can treat both
    // alike.
    return Failure{EOPNOTSUPP, "open", folder};
#endif
}

Result<QByteArray> ReadWholeFile(const QString& name) {
    const int fd =
        OpenRetrying(EncodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return Failure{errno, "open", name};
    // The errno is passed in as an argument, and so is saved before close can change it.
    const auto failed = [fd, &name](int error, const char* operation) {
        sys().close(fd);
        return Failure{error, operation, name};
    };
    struct stat info;
    if (sys().fstat(fd, &info) != 0)
        return failed(errno, "fstat");
    // A folder can be opened for reading, so it is turned away only here. Other kinds get
    // kNotAFile, for which FailureText has its own words.
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? failed(EISDIR, "read") : failed(EINVAL, kNotAFile);
    // Root can open a file whatever its mode bits say, so the owner's read bit is checked
    // separately.
    if ((info.st_mode & S_IRUSR) == 0)
        return failed(EACCES, "open");
    // Straight into the bytes, with room for one byte more than the size said, so that the read
    // that finds the end needs no growth; a file that grew meanwhile is read to its new end.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        // A full buffer must grow before the read: asking for 0 bytes returns 0, which would pass
        // for the end. A file of 1000 bytes gets 1001, and the second read finds the end in the
        // spare byte. Should it have grown, the buffer goes to 1001 + 65536 bytes, and doubles
        // once it holds more than 64 KB.
        if (size == bytes.size())
            bytes.resize(size + std::max<qsizetype>(size, 64 * 1024));
        const ssize_t n = ReadSome(fd, bytes.data() + size, bytes.size() - size);
        if (n == 0)
            break;
        if (n < 0)
            return failed(errno, "read");
        size += n;
    }
    sys().close(fd);
    bytes.truncate(size);
    return bytes;
}

Result<void> WriteWholeFile(const QString& path, const QByteArray& bytes) {
    Result<NewFile> file = NewFile::create(path, NewFile::Kind::Whole);
    if (!file)
        return file.failure();
    if (const Result<void> written = WriteAll(file->fd(), bytes.constData(), bytes.size());
        !written) {
        // The write's error is already held in the result, so whatever abandon does to errno
        // cannot hide it.
        file->abandon();
        return Failure{written.error(), "write", path};
    }
    return file->commit();
}

bool MissingFile(const Failure& failure) {
    // ENOENT from another operation does not mean that the file is missing. The names are compared
    // as text, so a changed operation name changes this answer.
    return failure.error == ENOENT && (std::strcmp(failure.operation, "open") == 0 ||
                                       std::strcmp(failure.operation, "resolve") == 0);
}

QString FailureText(const Failure& failure) {
    if (const QString refusal = RefusalText(failure); !refusal.isEmpty())
        return refusal;
    // Must come before ErrorText, which would describe the EINVAL that goes with it as a system
    // error.
    if (std::strcmp(failure.operation, kNotAFile) == 0)
        return QStringLiteral("ikke en vanlig fil");
    return ErrorText(failure.error);
}

// Two names of one file, by hard or symbolic link, are the same. Inode numbers are unique only
// within a device, so both are compared. If either name cannot be examined the answer is false,
// even for two equal names.
bool SameFile(const QString& a, const QString& b) {
    struct stat first, second;
    return sys().stat(EncodeName(a).constData(), &first) == 0 &&
           sys().stat(EncodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace platform
