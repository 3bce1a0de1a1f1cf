#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

// Reading and writing whole files and streams of bytes. Every call the program makes on a file
// (opening, reading, writing, asking about it, naming, linking, removing it) passes one seam, so
// that tests can make any of them fail (a short write, a full disk, an I/O error after some bytes)
// without root, special devices or mounts.
namespace platform {

struct FileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, void* buffer, size_t size)> read;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path, struct stat* info)> stat;
    std::function<int(const char* path, struct stat* info)> lstat; // a link itself
    std::function<int(int fd, struct stat* info)> fstat;
    std::function<ssize_t(const char* path, char* buffer, size_t size)> readlink;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to, int flags)>
        linkat;
    std::function<int(const char* path)> unlink;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd, uid_t owner, gid_t group)> fchown;
    std::function<int(int fd, off_t size)> ftruncate;
    std::function<off_t(int fd, off_t offset, int whence)> lseek;
    std::function<int(int fd, int command, int argument)> fcntl;
    std::function<int(int fd, int operation)> flock;
    // The names in a folder but "." and ".."; 0, or -1 with errno set.
    std::function<int(const char* folder, QList<QByteArray>& names)> listFolder;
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

// An open descriptor, or the errno of the call that failed.
struct OpenedFile {
    int fd = -1;
    int error = 0;
};

enum class OpenMode { Read, Append };

// Opens a file for a stream of lines. Lines come only from plain files; output may also go to a
// character device such as /dev/null. A FIFO or socket is refused with EACCES before it can block
// the program. Appending follows links and keeps off other users' files in shared folders by the
// rule of platform/trust.h. A new version of a whole file is a NewFile.
OpenedFile OpenFile(const QString& name, OpenMode mode);
// open() through the seam, repeated when interrupted: a descriptor, or -1 with errno set.
[[nodiscard]] int OpenRetrying(const char* path, int flags, mode_t mode);
// Bytes read (0 at the end), or -1 with errno set. Interrupted calls are repeated.
[[nodiscard]] ssize_t ReadSome(int fd, char* buffer, qsizetype size);
// 0 when every byte was written, else the errno of the call that stopped.
[[nodiscard]] int WriteAll(int fd, const char* data, qsizetype size);
[[nodiscard]] int CloseFile(int fd); // 0 or errno

// A whole small file such as the settings or the log. Only a plain file is read: a FIFO, a device
// or a folder in its place is unreadable, so that nothing can hang the program or fill its memory.
// A file whose owner may not read it (the owner's read bit clear) is unreadable for root too, as
// the read-only rule holds for root.
enum class ReadOutcome { Missing, Read, Unreadable };
ReadOutcome ReadWholeFile(const QString& name, QByteArray& bytes, QString* reason = nullptr);

// Writes bytes to path so that every reader sees either the old file or the new one whole: a new
// file beside it takes its place once every byte is there (a NewFile), and a crash leaves nothing
// behind. Through a chain of links the final file is replaced and the links stay; a link or a
// folder that the rule of platform/trust.h refuses is not used. The old file's mode, owner and
// group are kept (a file the user may not write, in a folder of theirs, becomes theirs), and a
// read-only file is never replaced. Where no new file can be made beside it, or its other hard
// links or its owner would be lost, the file is written over in place instead. NewFile::Kind::Whole
// says the rest.
struct WriteOutcome {
    int error = 0;            // 0 when written, else the errno of the step that failed
    bool refusedLink = false; // a link was not followed (error is EACCES, as the kernel's)
    QString reason;           // why, for people
    explicit operator bool() const { return error == 0; }
};
WriteOutcome WriteWholeFile(const QString& path, const QByteArray& bytes);
// The same, false with the reason in *error when it could not.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                       QString* error = nullptr);

// True when both names lead to one existing file (the same device and inode).
bool SameFile(const QString& a, const QString& b);

} // namespace platform
