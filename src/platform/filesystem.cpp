#include "filesystem.h"

#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/trust.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A folder the program makes is never writable by everyone, whatever the umask says.
constexpr mode_t kNewFolderMode = 0775;

const FileCalls& sys() {
    return FileSystem().get();
}

bool refused(const QByteArray& path) {
    const auto& refuse = RemovalRefusals();
    return refuse && refuse(DecodeName(path));
}

} // namespace

Result<void> MakeFolder(const QString& path) {
    // A name that is there already is mkdir's EEXIST, whatever it is: nothing would be made, so
    // the walk of the rule below (the most of a start that finds its folder tree made) is spared.
    const QByteArray native = EncodeName(path);
    struct stat info;
    if (sys().lstat(native.constData(), &info) == 0)
        return Failure{EEXIST, "mkdir", path};
    // Not even an empty folder goes where the rule would not let a file go.
    if (!WriteRefusal(path).isEmpty())
        return Failure{EACCES, "trust", path};
    if (sys().mkdir(native.constData(), kNewFolderMode) != 0)
        return Failure{errno, "mkdir", path};
    return {};
}

Result<void> MakeFolderTree(const QString& path) {
    const QByteArray native = EncodeName(QDir::cleanPath(path));
    if (native.isEmpty())
        return Failure{ENOENT, "mkdir", path};
    if (!WriteRefusal(path).isEmpty())
        return Failure{EACCES, "trust", path};
    // Parents from the top down; one that exists already is no error, and one that could not be
    // made shows in the folders below it.
    int lastError = 0;
    const auto make = [&](const QByteArray& folder) {
        if (sys().mkdir(folder.constData(), kNewFolderMode) != 0)
            lastError = errno;
    };
    for (qsizetype at = native.indexOf('/', 1); at > 0; at = native.indexOf('/', at + 1))
        make(native.left(at));
    make(native);
    struct stat info;
    if (sys().stat(native.constData(), &info) != 0)
        return Failure{lastError != 0 && lastError != EEXIST ? lastError : errno, "mkdir", path};
    if (!S_ISDIR(info.st_mode))
        return Failure{ENOTDIR, "mkdir", path};
    return {};
}

QString RealPath(const QString& path) {
    char resolved[PATH_MAX];
    if (!sys().realpath(EncodeName(path).constData(), resolved))
        return {};
    return DecodeName(QByteArrayView(resolved));
}

OpenFolder OpenFolder::openReal(const QString& realPath) {
    const QByteArray path = EncodeName(realPath);
    if (!path.startsWith('/'))
        return {};
    int fd = sys().open("/", kFolderFlags, 0);
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || fd < 0)
            continue;
        const int next = sys().openat(fd, part.constData(), kFolderFlags, 0);
        sys().close(fd);
        fd = next;
    }
    if (fd < 0)
        return {};
    const auto mount = mountOf(fd, "");
    if (!mount) {
        sys().close(fd);
        return {};
    }
    return OpenFolder(fd, path, *mount);
}

std::optional<OpenFolder::Mount> OpenFolder::mountOf(int folder, const char* name, unsigned* mode) {
    // An empty name asks about the folder itself. An automount point is asked about as it is,
    // never set off.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    struct statx info;
    if (sys().statx(folder, name, flags, STATX_TYPE | STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    if (mode)
        *mode = info.stx_mode;
    // Kernels before 5.8 give no mount id; the file system alone must then do.
    return Mount{makedev(info.stx_dev_major, info.stx_dev_minor),
                 (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0};
}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0)
        sys().close(fd_);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), mount_(other.mount_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            sys().close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        mount_ = other.mount_;
    }
    return *this;
}

QList<OpenFolder::Entry> OpenFolder::entries() const {
    QList<Entry> found;
    if (fd_ < 0)
        return found;
    // What was listed before a failed read is still emptied; the rest stays and shows.
    QList<QByteArray> names;
    static_cast<void>(sys().listFolderAt(fd_, names));
    for (const QByteArray& name : std::as_const(names)) {
        unsigned mode = 0;
        const auto mount = mountOf(fd_, name.constData(), &mode);
        if (!mount) {
            found.append({name, false, false});
            continue;
        }
        found.append({name, S_ISDIR(mode), *mount != mount_});
    }
    return found;
}

OpenFolder OpenFolder::subfolder(const QByteArray& name) const {
    if (fd_ < 0)
        return {};
    const int fd = sys().openat(fd_, name.constData(), kFolderFlags, 0);
    if (fd < 0)
        return {};
    // Checked on what was opened: a folder mounted over since the listing is not entered either.
    if (mountOf(fd, "") != mount_) {
        sys().close(fd);
        return {};
    }
    return OpenFolder(fd, childPath(name), mount_);
}

std::optional<unsigned> OpenFolder::makeWritable() const {
    struct stat info;
    if (fd_ < 0 || sys().fstat(fd_, &info) != 0 || (info.st_mode & S_IWUSR) != 0)
        return std::nullopt;
    const unsigned mode = info.st_mode & 07777;
    if (sys().fchmod(fd_, mode | S_IWUSR) != 0)
        return std::nullopt;
    return mode;
}

void OpenFolder::restoreMode(unsigned mode) const {
    if (fd_ >= 0)
        static_cast<void>(sys().fchmod(fd_, mode_t(mode)));
}

Result<void> OpenFolder::remove(const QByteArray& name, int flags) const {
    const QByteArray path = childPath(name);
    if (fd_ < 0)
        return Failure{EBADF, "unlinkat", DecodeName(path)};
    if (refused(path))
        return Failure{EBUSY, "unlinkat", DecodeName(path)};
    if (sys().unlinkat(fd_, name.constData(), flags) != 0)
        return Failure{errno, "unlinkat", DecodeName(path)};
    return {};
}

Result<void> OpenFolder::removeFile(const QByteArray& name) const {
    return remove(name, 0);
}

Result<void> OpenFolder::removeFolder(const QByteArray& name) const {
    return remove(name, AT_REMOVEDIR);
}

QByteArray OpenFolder::childPath(const QByteArray& name) const {
    return path_.endsWith('/') ? path_ + name : path_ + '/' + name;
}

Seam<RemovalRefusal>& RemovalRefusals() {
    static Seam<RemovalRefusal> seam;
    return seam;
}

} // namespace platform
