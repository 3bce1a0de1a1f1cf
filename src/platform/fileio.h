#pragma once

#include "platform/result.h"
#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

// Reading and writing whole files and streams of bytes. Every call the program makes to the system
// on a file, a folder, a lock or a module (opening, reading, writing, asking about it, naming,
// linking, removing it) goes through this one table, so that tests can make any of them fail (a
// short write, a full disk, an I/O error after some bytes) without root, special devices or
// mounts. The members keep the system's own convention: -1 (or null) with errno set.
namespace platform {

struct FileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    // Relative to an open folder; the folders being emptied are only ever reached this way.
    std::function<int(int folder, const char* name, int flags, mode_t mode)> openat;
    std::function<ssize_t(int fd, void* buffer, size_t size)> read;
    std::function<ssize_t(int fd, void* buffer, size_t size, off_t offset)> pread;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path, struct stat* info)> stat;
    std::function<int(const char* path, struct stat* info)> lstat; // a link itself
    std::function<int(int fd, struct stat* info)> fstat;
    std::function<int(int folder, const char* name, int flags, unsigned mask, struct statx* info)>
        statx;
    std::function<ssize_t(const char* path, char* buffer, size_t size)> readlink;
    // The name with every link, "." and ".." resolved into `resolved` (PATH_MAX bytes); null,
    // with errno set, when it cannot be.
    std::function<char*(const char* path, char* resolved)> realpath;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to, int flags)>
        linkat;
    std::function<int(const char* path)> unlink;
    std::function<int(int folder, const char* name, int flags)> unlinkat;
    std::function<int(const char* path, mode_t mode)> mkdir;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd, uid_t owner, gid_t group)> fchown;
    std::function<int(int fd, off_t size)> ftruncate;
    std::function<off_t(int fd, off_t offset, int whence)> lseek;
    std::function<int(int fd, int command, int argument)> fcntl;
    std::function<int(int fd, int operation)> flock;
    // The names in a folder but "." and ".."; 0, or -1 with errno set. listHidden: only those
    // that begin with a dot, as temporaries do, so that a folder of many results costs no memory.
    // listFolderAt: by an open folder (which it neither moves nor closes).
    std::function<int(const char* folder, QList<QByteArray>& names)> listHidden;
    std::function<int(int folder, QList<QByteArray>& names)> listFolderAt;
    // Hands a checked module to the system's loader (dlopen); null when it could not be loaded.
    std::function<void*(const char* path, int flags)> dlopen;
    // Waits between two tries for a lock; a test double may return at once.
    std::function<void(std::chrono::milliseconds)> pause;
};
Seam<FileCalls>& FileSystem();

// File tests. A folder is not a file. Read-only means the owner's write bit is clear, the
// counterpart of the read-only attribute (access() would always say yes to root).
SAMFLYT_CORE_EXPORT bool FileExists(const QString& name);
bool FolderExists(const QString& name);
bool IsReadOnly(const QString& name);
// What a name leads to, links followed: nothing (or nothing to be told), a plain file, a folder,
// or something else: a device, a FIFO, a socket.
enum class EntryKind { None, File, Folder, Other };
EntryKind KindOf(const QString& name);

// What an errno value means, in Norwegian words for people ("Disken er full"): every message about
// a file says why with these.
SAMFLYT_CORE_EXPORT QString ErrorText(int err);

enum class OpenMode { Read, Append };

// Which file a name led to when it was opened: what a look by its name would say now, without
// the look.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens a file for a stream of lines. Lines come only from plain files; output may also go to a
// character device such as /dev/null. A FIFO or socket is refused with EACCES before it can block
// the program. Appending follows links and keeps off other users' files in shared folders by the
// rule of platform/trust.h. A new version of a whole file is a NewFile.
// The result is an open descriptor, the caller's to close; *identity, when asked for, the file's.
Result<int> OpenFile(const QString& name, OpenMode mode, FileIdentity* identity = nullptr);
// The two calls of the table that are repeated when interrupted. They stay in the table's own
// convention, as the calls they repeat: a descriptor or the bytes read (0 at the end), or -1 with
// errno set.
[[nodiscard]] int OpenRetrying(const char* path, int flags, mode_t mode);
[[nodiscard]] ssize_t ReadSome(int fd, char* buffer, qsizetype size);
// Every byte, or the failure of the call that stopped.
Result<void> WriteAll(int fd, const char* data, qsizetype size);
Result<void> CloseFile(int fd);
// An unnamed file in folder for the program's own use while it runs, open to read and write: only
// its owner can read it, and it is gone once it is closed, however the program ends. Fails where
// the file system cannot make such a file (EOPNOTSUPP).
Result<int> OpenScratchFile(const QString& folder);

// A whole small file such as the settings or the log. Only a plain file is read: a FIFO, a device
// or a folder in its place is unreadable, so that nothing can hang the program or fill its memory.
// A file whose owner may not read it (the owner's read bit clear) is unreadable for root too, as
// the read-only rule holds for root. A missing file fails with ENOENT; something else than a plain
// file in its place with operation kNotAFile.
inline constexpr char kNotAFile[] = "read a plain file";
Result<QByteArray> ReadWholeFile(const QString& name);

// Writes bytes to path so that every reader sees either the old file or the new one whole: a new
// file beside it takes its place once every byte is there (a NewFile), and a crash leaves nothing
// behind. Through a chain of links the final file is replaced and the links stay; a link or a
// folder that the rule of platform/trust.h refuses is not used. The old file's mode, owner and
// group are kept (a file the user may not write, in a folder of theirs, becomes theirs), and a
// read-only file is never replaced. Where no new file can be made beside it, or its other hard
// links or its owner would be lost, the file is written over in place instead. NewFile::Kind::Whole
// says the rest.
Result<void> WriteWholeFile(const QString& path, const QByteArray& bytes);

// There is no such file: the open, or the links on the way to it, found nothing.
bool MissingFile(const Failure& failure);

// Why, for people: the refusal of platform/trust.h, "ikke en vanlig fil", or ErrorText.
SAMFLYT_CORE_EXPORT QString FailureText(const Failure& failure);

// True when both names lead to one existing file (the same device and inode).
bool SameFile(const QString& a, const QString& b);

} // namespace platform
