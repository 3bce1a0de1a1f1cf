#include "newfile.h"

#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/trust.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

struct SweepEachFolderOnce::Folders {
    QHash<QByteArray, QList<QByteArray>> hidden; // per folder
};

namespace {

constexpr int kMaxLinks = 40; // as the kernel allows on one path
// A file the program makes is never writable by everyone, whatever the umask says.
constexpr mode_t kNewFileMode = 0664;
constexpr char kTemporaryMark[] = ".samflyt-";
constexpr qsizetype kRandomDigits = 16; // 64 bits in hexadecimal
constexpr qsizetype kMaxNameBytes = NAME_MAX;
// The part of the file's name a temporary's name keeps, so that it fits the file system's limit.
constexpr qsizetype kNameInTemporary =
    kMaxNameBytes - 1 - (sizeof kTemporaryMark - 1) - kRandomDigits;
constexpr qsizetype kMaxProcessDigits = 10; // a pid_t in decimal
constexpr qsizetype kNameInRunTemporary = kNameInTemporary - kMaxProcessDigits - 1;
// A temporary of the form earlier versions made, older than this, was left by a program that died
// between naming it and putting it in place; a younger one may be another program's on its way
// in. So is one of today's form whose process id is alive again, given to another program.
constexpr int kStaleSeconds = 60;

const FileCalls& sys() {
    return FileSystem().get();
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray join(const QByteArray& folder, const QByteArray& name) {
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The parts of a path, last part first, without empty parts and ".".
QList<QByteArray> partsReversed(const QByteArray& path) {
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    }
    std::reverse(parts.begin(), parts.end());
    return parts;
}

// The folder above a path without links; a relative path that climbs keeps its "..".
QByteArray parentOf(const QByteArray& resolved) {
    if (resolved == "/")
        return resolved;
    if (resolved.isEmpty() || resolved == ".." || resolved.endsWith("/.."))
        return join(resolved, "..");
    const qsizetype slash = resolved.lastIndexOf('/');
    if (slash < 0)
        return {};
    return slash == 0 ? QByteArray("/") : resolved.left(slash);
}

QByteArray absoluteOf(const QByteArray& path) {
    return path.startsWith('/') ? path : join(EncodeName(CurrentFolder()), path);
}

QByteArray randomDigits(quint64 random) {
    return QByteArray::number(random, 16).rightJustified(kRandomDigits, '0');
}

int unlinkName(const QByteArray& name) {
    return sys().unlink(name.constData());
}

SweepEachFolderOnce::Folders*& foldersSwept() {
    static SweepEachFolderOnce::Folders* folders = nullptr;
    return folders;
}

// The names in folder that may be temporaries, its hidden ones: as they are now, or within a
// SweepEachFolderOnce as they were at the first look. False when it could not be read.
bool namesIn(const QByteArray& folder, QList<QByteArray>& names) {
    SweepEachFolderOnce::Folders* once = foldersSwept();
    if (!once)
        return sys().listHidden(folder.constData(), names) == 0;
    auto it = once->hidden.constFind(folder);
    if (it == once->hidden.constEnd()) {
        QList<QByteArray> hidden;
        if (sys().listHidden(folder.constData(), hidden) != 0)
            hidden.clear(); // as good as a folder without temporaries; looked at once
        it = once->hidden.insert(folder, hidden);
    }
    names = *it;
    return true;
}

bool processAlive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Whether the program that made the temporary at path is gone: its writer holds a lock on it as
// long as it lives (on a shared disk, from any machine), and its process id is in its name. A
// lock that is free while the process lives is that of a writer that has just made it, or of
// a process id given to another program: only age tells them apart.
bool writerGone(const QByteArray& path, pid_t pid, const struct stat& info, time_t now) {
    const int fd = OpenRetrying(path.constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool locked = sys().flock(fd, LOCK_SH | LOCK_NB) != 0;
    const int why = errno;
    static_cast<void>(CloseFile(fd));
    if (locked && (why == EWOULDBLOCK || why == EINTR))
        return false; // its writer is at work
    // Free, or no locks on this disk: the process id says.
    return !processAlive(pid) || now - info.st_mtime > kStaleSeconds;
}

// Removes temporaries of target that a program killed between naming one and putting it in place
// left behind: only this program's names, only the running user's own plain files; those of
// today's form once their writer is gone, those of earlier versions once they are old.
void sweepStaleTemporaries(const QByteArray& target) {
    const QByteArray folder = folderOf(target);
    const QByteArray fileName = fileNameOf(target);
    QList<QByteArray> names;
    if (!namesIn(folder, names))
        return;
    const time_t now = ::time(nullptr);
    for (const QByteArray& name : std::as_const(names)) {
        pid_t pid = 0;
        const bool ofARun = IsRunTemporaryNameFor(fileName, name, &pid);
        if (!ofARun && !IsTemporaryNameFor(fileName, name))
            continue;
        const QByteArray path = join(folder, name);
        struct stat info;
        if (sys().lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (ofARun ? writerGone(path, pid, info, now) : now - info.st_mtime > kStaleSeconds)
            unlinkName(path);
    }
}

QByteArray runTemporaryName(const QByteArray& target) {
    return join(folderOf(target), RunTemporaryNameFor(fileNameOf(target), ::getpid(),
                                                      QRandomGenerator::global()->generate64()));
}

Result<void> closeFd(int& fd) {
    Result<void> closed = CloseFile(fd);
    fd = -1;
    return closed;
}

} // namespace

Result<ResolvedPath> ResolveForWriting(const QByteArray& path) {
    return ResolveForWriting(path, GuardedTree());
}

Result<ResolvedPath> ResolveForWriting(const QByteArray& path, const QByteArray& guarded) {
    const auto failed = [&path](int error) { return Failure{error, "resolve", DecodeName(path)}; };
    int links = 0;
    QList<QByteArray> todo = partsReversed(path);
    QByteArray done = path.startsWith('/') ? QByteArray("/") : QByteArray();
    // The folders are checked once the parts of `guarded` are behind, with every link they held
    // followed; the name is then taken as absolute, as `guarded` is.
    qsizetype guardedParts = -1;
    if (!guarded.isEmpty()) {
        const QList<QByteArray> whole = partsReversed(absoluteOf(path));
        const QList<QByteArray> top = partsReversed(absoluteOf(guarded));
        if (whole.size() >= top.size() && std::equal(top.rbegin(), top.rend(), whole.rbegin()) &&
            !top.contains("..")) {
            todo = whole;
            done = "/";
            guardedParts = top.size();
        }
    }
    const qsizetype parts = todo.size();
    qsizetype partsLeft = parts; // of the name itself; a link's parts go on top
    bool guarding = false;
    // A folder the rule refuses, or nothing.
    const auto refuseFolder = [&](const QByteArray& folder) -> std::optional<Failure> {
        struct stat info;
        if (sys().lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            TrustedFolder(info))
            return std::nullopt;
        return FolderRefusal(folder, info);
    };
    const auto startGuarding = [&]() -> std::optional<Failure> {
        if (!guarding && guardedParts >= 0 && todo.size() == partsLeft &&
            parts - partsLeft >= guardedParts) {
            guarding = true;
            return refuseFolder(done);
        }
        return std::nullopt;
    };
    while (!todo.isEmpty()) {
        if (auto refusal = startGuarding())
            return *refusal;
        if (todo.size() == partsLeft)
            --partsLeft;
        const QByteArray part = todo.takeLast();
        if (part == "..") {
            done = parentOf(done);
            if (auto refusal = guarding ? refuseFolder(done) : std::nullopt)
                return *refusal;
            continue;
        }
        const QByteArray candidate = join(done, part);
        if (candidate == "/proc") {
            // Its links (a descriptor's, a process's) lead to what only the kernel can reach.
            std::reverse(todo.begin(), todo.end());
            return ResolvedPath{todo.isEmpty() ? candidate : candidate + '/' + todo.join('/'),
                                true};
        }
        struct stat link;
        if (sys().lstat(candidate.constData(), &link) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return failed(errno);
            done = candidate; // what is missing is for the caller's next call to find out
            continue;
        }
        if (!S_ISLNK(link.st_mode)) {
            if (guarding && S_ISDIR(link.st_mode) && !TrustedFolder(link))
                return FolderRefusal(candidate, link);
            done = candidate;
            continue;
        }
        if (++links > kMaxLinks)
            return failed(ELOOP);
        if (!MayFollowLink(link)) {
            struct stat folder;
            const bool shared = sys().stat(done.isEmpty() ? "." : done.constData(), &folder) == 0 &&
                                SharedFolder(folder);
            return LinkRefusal(candidate, shared);
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n =
            sys().readlink(candidate.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return failed(n < 0 ? errno : ENAMETOOLONG);
        target.truncate(n);
        if (target.startsWith('/'))
            done = "/";
        todo.append(partsReversed(target));
    }
    if (auto refusal = startGuarding()) // the name is the guarded folder itself
        return *refusal;
    return ResolvedPath{done.isEmpty() ? QByteArray(".") : done, false};
}

SweepEachFolderOnce::SweepEachFolderOnce() : previous_(foldersSwept()) {
    if (!previous_)
        foldersSwept() = new Folders;
}

SweepEachFolderOnce::~SweepEachFolderOnce() {
    if (!previous_) {
        delete foldersSwept();
        foldersSwept() = nullptr;
    }
}

QByteArray TemporaryNameFor(const QByteArray& fileName, quint64 random) {
    return '.' + fileName.left(kNameInTemporary) + kTemporaryMark + randomDigits(random);
}

namespace {
bool allHex(QByteArrayView digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
} // namespace

bool IsTemporaryNameFor(const QByteArray& fileName, const QByteArray& candidate) {
    const QByteArray prefix = '.' + fileName.left(kNameInTemporary) + kTemporaryMark;
    if (candidate.size() != prefix.size() + kRandomDigits || !candidate.startsWith(prefix))
        return false;
    return allHex(QByteArrayView(candidate).sliced(prefix.size()));
}

QByteArray RunTemporaryNameFor(const QByteArray& fileName, pid_t pid, quint64 random) {
    return '.' + fileName.left(kNameInRunTemporary) + kTemporaryMark +
           QByteArray::number(qint64(pid)) + '-' + randomDigits(random);
}

bool IsRunTemporaryNameFor(const QByteArray& fileName, const QByteArray& candidate, pid_t* pid) {
    const QByteArray prefix = '.' + fileName.left(kNameInRunTemporary) + kTemporaryMark;
    if (!candidate.startsWith(prefix) || candidate.size() < prefix.size() + 2 + kRandomDigits)
        return false;
    const QByteArrayView rest = QByteArrayView(candidate).sliced(prefix.size());
    const QByteArrayView digits = rest.first(rest.size() - kRandomDigits - 1);
    if (rest[digits.size()] != '-' || !allHex(rest.last(kRandomDigits)))
        return false;
    // A process id as the system writes one: decimal, no sign, no leading zero, above 0.
    if (digits.isEmpty() || digits.size() > kMaxProcessDigits || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value <= 0 || value > std::numeric_limits<pid_t>::max())
        return false;
    if (pid)
        *pid = pid_t(value);
    return true;
}

NewFile::~NewFile() {
    abandon();
}

NewFile::NewFile(NewFile&& other) noexcept {
    *this = std::move(other);
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        abandon();
        fd_ = std::exchange(other.fd_, -1);
        failure_ = std::move(other.failure_);
        kind_ = other.kind_;
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        unnamed_ = other.unnamed_;
        replaces_ = other.replaces_;
        inPlace_ = other.inPlace_;
        regular_ = other.regular_;
        device_ = other.device_;
        inode_ = other.inode_;
        mode_ = other.mode_;
    }
    return *this;
}

void NewFile::fail(Failure failure) {
    if (fd_ >= 0)
        static_cast<void>(closeFd(fd_));
    failure_ = std::move(failure);
}

void NewFile::fail(int error, const char* operation) {
    fail(Failure{error, operation, DecodeName(target_)});
}

Result<NewFile> NewFile::create(const QString& name, Kind kind) {
    const QByteArray path = EncodeName(name);
    if (path.isEmpty())
        return Failure{ENOENT, "open", name};
    Result<ResolvedPath> resolved = ResolveForWriting(path);
    if (!resolved)
        return resolved.failure();
    NewFile file;
    file.kind_ = kind;
    file.target_ = resolved->path;
    file.open(resolved->byKernel);
    if (!file.isOpen())
        return file.failure_;
    return file;
}

void NewFile::open(bool byKernel) {
    NewFile& file = *this;
    if (byKernel) {
        // As it always was: opened by its name, emptied at once.
        int fd = OpenRetrying(file.target_.constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                              kNewFileMode);
        if (fd < 0) {
            file.fail(errno, "open");
            return;
        }
        struct stat info;
        int err = sys().fstat(fd, &info) != 0 ? errno : 0;
        if (err == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))
            err = EACCES;
        if (err != 0) {
            static_cast<void>(closeFd(fd));
            file.fail(err, "fstat");
            return;
        }
        file.writeInPlace(fd, info);
        return;
    }
    struct stat old;
    if (sys().lstat(file.target_.constData(), &old) != 0) {
        if (errno == ENOENT)
            file.openNew();
        else
            file.fail(errno, "lstat");
        return;
    }
    file.openExisting(old);
}

void NewFile::openNew() {
    replaces_ = false;
    if (Result<void> made = makeTemporary(kNewFileMode & ~currentUmask(), nullptr); !made)
        fail(made.failure());
}

void NewFile::openExisting(const struct stat& old) {
    if (S_ISLNK(old.st_mode)) {
        fail(ELOOP, "open"); // it turned into a link since it was resolved
        return;
    }
    // The read-only attribute holds for everybody, root included.
    if (S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0) {
        fail(EACCES, "open");
        return;
    }
    // Whatever keeps the file from being written in place (a running program, no permission, a
    // folder in its place) keeps it from being replaced too.
    int fd = OpenRetrying(target_.constData(),
                          O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        const int err = errno;
        if (kind_ == Kind::Whole && S_ISREG(old.st_mode) && (err == EACCES || err == EPERM)) {
            // Not the user's to write, but in a folder of theirs: replaced, as it always was.
            if (Result<void> made = makeTemporary(old.st_mode & 07777, &old, false); !made)
                fail(made.failure());
            return;
        }
        fail(err, "open");
        return;
    }
    struct stat info;
    if (sys().fstat(fd, &info) != 0) {
        const int err = errno;
        static_cast<void>(closeFd(fd));
        fail(err, "fstat");
        return;
    }
    if (S_ISCHR(info.st_mode)) {
        writeInPlace(fd, info);
        return;
    }
    struct stat folder;
    if (!S_ISREG(info.st_mode) || sys().stat(folderOf(target_).constData(), &folder) != 0) {
        const int err = S_ISREG(info.st_mode) ? errno : EACCES;
        static_cast<void>(closeFd(fd));
        fail(err, S_ISREG(info.st_mode) ? "stat" : "open");
        return;
    }
    if (!MayUseFile(info, folder)) {
        // Another user's name in a shared folder: neither written nor given our content.
        static_cast<void>(closeFd(fd));
        fail(FileRefusal(target_, true));
        return;
    }
    if (info.st_nlink > 1) {
        writeInPlace(fd, info); // replacing it would part it from its other names
        return;
    }
    const Result<void> made = makeTemporary(info.st_mode & 07777, &info);
    if (made) {
        static_cast<void>(closeFd(fd));
        return;
    }
    // No temporary can be made beside it, or it could not keep the file's owner.
    if (made.error() == EACCES || made.error() == EPERM) {
        writeInPlace(fd, info);
        return;
    }
    static_cast<void>(closeFd(fd));
    fail(made.failure());
}

void NewFile::writeInPlace(int fd, const struct stat& info) {
    fd_ = fd;
    inPlace_ = true;
    regular_ = S_ISREG(info.st_mode);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    if (!regular_) {
        // Only opening had to be free of blocking; a terminal is then written as usual.
        const int flags = sys().fcntl(fd_, F_GETFL, 0);
        if (flags >= 0)
            sys().fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        return;
    }
    if (kind_ == Kind::Stream && sys().ftruncate(fd_, 0) != 0)
        fail(errno, "ftruncate");
}

// A temporary beside target_ that will have the given mode, and the owner and group of *owner when
// given (where they cannot be given and ownerRequired, EPERM). It has no name until
// it is committed where the file system allows, so that a program killed meanwhile leaves nothing
// behind; where it must have a name at once, only its owner may read it until it takes the file's
// place, and the lock its writer holds on it tells every sweep that it is no leftover.
Result<void> NewFile::makeTemporary(mode_t mode, const struct stat* owner, bool ownerRequired) {
    sweepStaleTemporaries(target_);
    const QByteArray folder = folderOf(target_);
    const auto failed = [this](int error, const char* operation) {
        return Failure{error, operation, DecodeName(target_)};
    };
    fd_ = -1;
    mode_ = mode;
#ifdef O_TMPFILE
    fd_ = OpenRetrying(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failed(errno, "open");
    if (fd_ >= 0) {
        // It is named through /proc at the commit; without /proc it could not be.
        struct stat proc;
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd_);
        if (sys().stat(procPath.constData(), &proc) == 0)
            unnamed_ = true;
        else
            static_cast<void>(closeFd(fd_));
    }
#endif
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temporary_ = runTemporaryName(target_);
        fd_ = OpenRetrying(temporary_.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            const int err = errno;
            temporary_.clear();
            if (err != EEXIST)
                return failed(err, "open");
        }
    }
    if (fd_ < 0)
        return failed(EEXIST, "open");
    // No lock on this disk: the process id in the name still tells the sweeps of this machine.
    // One without a name needs none until it gets one.
    if (!unnamed_)
        static_cast<void>(sys().flock(fd_, LOCK_EX | LOCK_NB));
    int err = 0;
    const char* step = "";
    struct stat made;
    if (owner != nullptr) {
        if (sys().fstat(fd_, &made) != 0)
            err = errno, step = "fstat";
        else if ((made.st_uid != owner->st_uid || made.st_gid != owner->st_gid) &&
                 sys().fchown(fd_, owner->st_uid, owner->st_gid) != 0 && ownerRequired)
            err = errno, step = "fchown";
    }
    // A disk that takes no modes (some shared and user-space ones) says so now, while the file
    // can still be written in place instead; the temporary's own mode stays the owner's alone.
    if (err == 0 && !unnamed_ && sys().fchmod(fd_, 0600) != 0)
        err = errno, step = "fchmod";
    if (err == 0)
        return {};
    abandon();
    return failed(err, step);
}

// Gives the unnamed temporary a name beside target_.
Result<void> NewFile::nameTemporary() {
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd_);
    static_cast<void>(sys().flock(fd_, LOCK_EX | LOCK_NB));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = runTemporaryName(target_);
        if (sys().linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            unnamed_ = false;
            return {};
        }
        if (errno != EEXIST)
            return Failure{errno, "linkat", DecodeName(target_)};
    }
    return Failure{EEXIST, "linkat", DecodeName(target_)};
}

Result<void> NewFile::commit() {
    const QString name = DecodeName(target_);
    if (fd_ < 0)
        return failure_.error != 0 ? failure_ : Failure{EBADF, "close", name};
    std::optional<Failure> failed;
    const auto step = [&](int error, const char* operation) {
        if (!failed)
            failed = Failure{error, operation, name};
    };
    if (inPlace_) {
        if (regular_ && kind_ == Kind::Whole) {
            const off_t end = sys().lseek(fd_, 0, SEEK_CUR);
            if (end < 0)
                step(errno, "lseek");
            else if (sys().ftruncate(fd_, end) != 0)
                step(errno, "ftruncate");
        }
        struct stat info;
        if (!failed && regular_ && sys().fstat(fd_, &info) == 0 && info.st_nlink == 0)
            step(ENOENT, "fstat"); // removed while it was written
        if (const Result<void> closed = closeFd(fd_); !closed)
            step(closed.error(), "close");
        struct stat now;
        if (!failed && (sys().stat(target_.constData(), &now) != 0 || now.st_dev != device_ ||
                        now.st_ino != inode_))
            step(ENOENT, "stat"); // its folder went away, or another file took its name
        inPlace_ = false;
        if (failed)
            return *failed;
        return {};
    }
    // Its mode only now, after the owner (a change of owner clears the set-id bits) and after the
    // bytes (so does a write), as it takes the file's place.
    if (sys().fchmod(fd_, mode_) != 0)
        step(errno, "fchmod");
    // A file that was not there takes its name at once, as no other can: one step less, and
    // no name of a temporary ever shows. Should one have come meanwhile, it is replaced whole.
    if (!failed && unnamed_ && !replaces_) {
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd_);
        if (sys().linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, target_.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
            unnamed_ = false;
            if (const Result<void> closed = closeFd(fd_); !closed) {
                unlinkName(target_); // not known to be whole
                return Failure{closed.error(), "close", name};
            }
            return {};
        }
    }
    if (!failed && unnamed_) {
        if (const Result<void> named = nameTemporary(); !named)
            failed = named.failure();
    }
    if (const Result<void> closed = closeFd(fd_); !closed)
        step(closed.error(), "close");
    unnamed_ = false;
    // No flush to the disk here: the rename alone makes the change all or nothing for every
    // reader, and waiting for the disk would also wait for every other file written before.
    if (!failed && sys().rename(temporary_.constData(), target_.constData()) != 0)
        step(errno, "rename");
    if (failed && !temporary_.isEmpty())
        unlinkName(temporary_);
    temporary_.clear();
    if (failed)
        return *failed;
    return {};
}

void NewFile::abandon() {
    if (fd_ >= 0)
        static_cast<void>(closeFd(fd_));
    if (!temporary_.isEmpty())
        unlinkName(temporary_);
    temporary_.clear();
    unnamed_ = false;
    inPlace_ = false;
}

} // namespace platform
