#include "placeguard.h"

#include "platform/fileio.h"
#include "platform/names.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {

PlaceGuard::PlaceGuard(const QStringList& files) {
    for (const QString& file : files) {
        if (file.isEmpty())
            continue; // no place at all
        Known k;
        k.name = file;
        struct stat info;
        if (FileSystem().get().stat(EncodeName(file).constData(), &info) == 0) {
            k.exists = true;
            k.device = info.st_dev;
            k.inode = info.st_ino;
        }
        k.place = PlaceOf(file);
        known_.push_back(std::move(k));
    }
}

// Its place is not needed: a name of the same place leads to the same file while it is there.
void PlaceGuard::addOpen(const QString& name, FileIdentity identity) {
    known_.push_back({name, true, identity.device, identity.inode, {}});
}

bool PlaceGuard::clashes(const QString& name) const {
    if (name.isEmpty())
        return false;
    // Taken as the kernel takes it: "lnk/../x" is x beside the folder lnk leads to.
    const QByteArray path = AbsoluteNameBytes(name);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArrayView last = QByteArrayView(path).sliced(slash + 1);
    struct stat info;
    const bool exists = FileSystem().get().lstat(path.constData(), &info) == 0;
    if ((exists && S_ISLNK(info.st_mode)) || last.isEmpty() || last == "." || last == "..") {
        for (const Known& k : known_) {
            if (SamePlace(name, k.name))
                return true;
        }
        return false;
    }
    // Not a link: the file itself, if there is one, and its place is its folder's real path.
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    if (!folderKnown_ || folder != folder_) {
        char real[PATH_MAX];
        folder_ = folder;
        folderKnown_ = FileSystem().get().realpath(folder.constData(), real) != nullptr;
        realFolder_ =
            !folderKnown_ || QByteArrayView(real) == "/" ? QByteArray() : QByteArray(real);
    }
    const QByteArray place = folderKnown_ ? realFolder_ + path.mid(slash) : path;
    if (!folderKnown_)
        folder_.clear(); // looked up again next time, as the whole rule would
    for (const Known& k : known_) {
        if (exists && k.exists && k.device == info.st_dev && k.inode == info.st_ino)
            return true;
        if (!k.place.isEmpty() && k.place == place)
            return true;
    }
    return false;
}

} // namespace platform
