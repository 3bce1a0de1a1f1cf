#include "filesystem.h"

#include "platform/names.h"
#include "platform/trust.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A folder the program makes is never writable by everyone, whatever the umask says.
constexpr mode_t kNewFolderMode = 0775;

bool refused(const QByteArray& path) {
    const auto& refuse = RemovalRefusals();
    return refuse && refuse(DecodeName(path));
}

} // namespace

int MakeFolder(const QString& path) {
    // A name that is there already is mkdir's EEXIST, whatever it is: nothing would be made, so
    // the walk of the rule below (the most of a start that finds its folder tree made) is spared.
    const QByteArray native = EncodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) == 0)
        return EEXIST;
    // Not even an empty folder goes where the rule would not let a file go.
    if (!WriteRefusal(path).isEmpty())
        return EACCES;
    return ::mkdir(native.constData(), kNewFolderMode) == 0 ? 0 : errno;
}

bool MakeFolderTree(const QString& path) {
    const QByteArray native = EncodeName(QDir::cleanPath(path));
    if (native.isEmpty() || !WriteRefusal(path).isEmpty())
        return false;
    // Parents from the top down; one that exists already is no error.
    for (qsizetype at = native.indexOf('/', 1); at > 0; at = native.indexOf('/', at + 1))
        ::mkdir(native.left(at).constData(), kNewFolderMode);
    ::mkdir(native.constData(), kNewFolderMode);
    struct stat info;
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString RealPath(const QString& path) {
    char* resolved = ::realpath(EncodeName(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString out = DecodeName(QByteArrayView(resolved));
    std::free(resolved);
    return out;
}

OpenFolder OpenFolder::openReal(const QString& realPath) {
    const QByteArray path = EncodeName(realPath);
    if (!path.startsWith('/'))
        return {};
    int fd = ::open("/", kFolderFlags);
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || fd < 0)
            continue;
        const int next = ::openat(fd, part.constData(), kFolderFlags);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return {};
    const auto mount = mountOf(fd, "");
    if (!mount) {
        ::close(fd);
        return {};
    }
    return OpenFolder(fd, path, *mount);
}

std::optional<OpenFolder::Mount> OpenFolder::mountOf(int folder, const char* name, unsigned* mode) {
    // An empty name asks about the folder itself. An automount point is asked about as it is,
    // never set off.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    struct statx info;
    if (::statx(folder, name, flags, STATX_TYPE | STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    if (mode)
        *mode = info.stx_mode;
    // Kernels before 5.8 give no mount id; the file system alone must then do.
    return Mount{makedev(info.stx_dev_major, info.stx_dev_minor),
                 (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0};
}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), mount_(other.mount_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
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
    // A listing of its own, so that reading it does not move anything of ours.
    const int listing = ::openat(fd_, ".", kFolderFlags);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return found;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        unsigned mode = 0;
        const auto mount = mountOf(fd_, e->d_name, &mode);
        if (!mount) {
            found.append({name, false, false});
            continue;
        }
        found.append({name, S_ISDIR(mode), *mount != mount_});
    }
    ::closedir(dir);
    return found;
}

OpenFolder OpenFolder::subfolder(const QByteArray& name) const {
    if (fd_ < 0)
        return {};
    const int fd = ::openat(fd_, name.constData(), kFolderFlags);
    if (fd < 0)
        return {};
    // Checked on what was opened: a folder mounted over since the listing is not entered either.
    if (mountOf(fd, "") != mount_) {
        ::close(fd);
        return {};
    }
    return OpenFolder(fd, childPath(name), mount_);
}

std::optional<unsigned> OpenFolder::makeWritable() const {
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || (info.st_mode & S_IWUSR) != 0)
        return std::nullopt;
    const unsigned mode = info.st_mode & 07777;
    if (::fchmod(fd_, mode | S_IWUSR) != 0)
        return std::nullopt;
    return mode;
}

void OpenFolder::restoreMode(unsigned mode) const {
    if (fd_ >= 0)
        ::fchmod(fd_, mode_t(mode));
}

bool OpenFolder::removeFile(const QByteArray& name) const {
    return fd_ >= 0 && !refused(childPath(name)) && ::unlinkat(fd_, name.constData(), 0) == 0;
}

bool OpenFolder::removeFolder(const QByteArray& name) const {
    return fd_ >= 0 && !refused(childPath(name)) &&
           ::unlinkat(fd_, name.constData(), AT_REMOVEDIR) == 0;
}

QByteArray OpenFolder::childPath(const QByteArray& name) const {
    return path_.endsWith('/') ? path_ + name : path_ + '/' + name;
}

Seam<RemovalRefusal>& RemovalRefusals() {
    static Seam<RemovalRefusal> seam;
    return seam;
}

} // namespace platform
