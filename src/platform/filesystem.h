#pragma once

#include "platform/result.h"
#include "platform/seam.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Folders: creating them, and emptying them without ever leaving them. A folder being emptied is
// held open by its descriptor and everything in it is reached relative to that descriptor, with
// links never followed: a subfolder swapped for a link while the work goes on leads nowhere. Nor
// is a mount point entered: what is mounted there belongs to another file system, or is another
// folder of this one shown a second time.
namespace platform {

// Creates one folder whose parent exists.
Result<void> MakeFolder(const QString& path);
// Creates a folder with every missing parent; succeeds when it exists afterwards. Neither makes a
// folder where the rule of platform/trust.h would refuse to write a file (EACCES, "trust").
Result<void> MakeFolderTree(const QString& path);

// The absolute path with every link, "." and ".." resolved; empty when it does not exist.
QString RealPath(const QString& path);

class OpenFolder {
public:
    // Opens a folder by a path that holds no link anywhere (a real path): a part that has turned
    // into a link since is not followed, and the folder then stays closed.
    static OpenFolder openReal(const QString& realPath);

    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    struct Entry {
        QByteArray name;         // as the system gives it
        bool isFolder = false;   // a real folder; a link to one is not
        bool mountPoint = false; // something else is mounted there (a folder or a file)
    };
    // Every entry but "." and "..", in the order the system lists them.
    QList<Entry> entries() const;

    // A subfolder; closed when it is no real folder (any more) or a mount point.
    OpenFolder subfolder(const QByteArray& name) const;

    // Lets the owner write in it, so that what it holds can be removed; the mode it had when
    // that changed anything, to be put back with restoreMode. Nothing when there is nothing to
    // put back, whether it was writable already or could not be made so: the removals then say.
    std::optional<unsigned> makeWritable() const;
    void restoreMode(unsigned mode) const;

    Result<void> removeFile(const QByteArray& name) const;   // a link is removed as a link
    Result<void> removeFolder(const QByteArray& name) const; // an empty subfolder

private:
    // Where a folder or file lies: its file system, and the mount it was reached through (0 where
    // the system does not tell). A bind mount keeps the file system and changes the mount.
    struct Mount {
        unsigned long long device = 0;
        unsigned long long mountId = 0;
        bool operator==(const Mount&) const = default;
    };
    // Where an entry of a folder lies, and what kind it is; the folder itself for an empty name.
    static std::optional<Mount> mountOf(int folder, const char* name, unsigned* mode = nullptr);

    OpenFolder(int fd, QByteArray path, Mount mount)
        : fd_(fd), path_(std::move(path)), mount_(mount) {}
    QByteArray childPath(const QByteArray& name) const;
    Result<void> remove(const QByteArray& name, int flags) const;

    int fd_ = -1;
    QByteArray path_; // for the refusal seam only; never used to reach anything
    Mount mount_;
};

// Tests make chosen removals fail, as a file held open elsewhere would on Windows.
using RemovalRefusal = std::function<bool(const QString& path)>;
Seam<RemovalRefusal>& RemovalRefusals();

} // namespace platform
