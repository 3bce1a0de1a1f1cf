#pragma once

#include "platform/seam.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// Reading and writing whole files and streams of bytes. Every byte the program reads from or
// writes to a file passes the calls of one seam, so that tests can make any of them fail (a short
// write, a full disk, an I/O error after some bytes) without root, special devices or mounts.
namespace platform {

struct FileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, void* buffer, size_t size)> read;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
};
Seam<FileCalls>& FileSystem();

// File tests. A folder is not a file. Read-only means the owner's write bit is clear, the
// counterpart of the read-only attribute (access() would always say yes to root).
bool FileExists(const QString& name);
bool FolderExists(const QString& name);
bool IsReadOnly(const QString& name);

// The system's text for an errno value.
QString ErrorText(int err);

// An open descriptor, or the errno of the call that failed.
struct OpenedFile {
    int fd = -1;
    int error = 0;
};

enum class OpenMode { Read, Append, Create };

// Opens a file for a stream of lines. Lines come only from plain files; output may also go to a
// character device such as /dev/null. A FIFO or socket is refused with EACCES before it can block
// the program.
OpenedFile OpenFile(const QString& name, OpenMode mode);
// Bytes read (0 at the end), or -1 with errno set. Interrupted calls are repeated.
ssize_t ReadSome(int fd, char* buffer, qsizetype size);
// 0 when every byte was written, else the errno of the call that stopped.
int WriteAll(int fd, const char* data, qsizetype size);
int CloseFile(int fd); // 0 or errno

// A whole small file such as the settings or the log. Only a plain file is read: a FIFO, a device
// or a folder in its place is unreadable, so that nothing can hang the program or fill its memory.
// A file whose owner may not read it (the owner's read bit clear) is unreadable for root too, as
// the read-only rule holds for root.
enum class ReadOutcome { Missing, Read, Unreadable };
ReadOutcome ReadWholeFile(const QString& name, QByteArray& bytes, QString* reason = nullptr);

// Writes bytes to path so that every reader sees either the old file or the new one whole: the
// bytes go to an unnamed file in the same folder that takes the place of the old one only when
// every byte was written, and a crash leaves nothing behind. Through a chain of links the final
// file is replaced and the links stay. The old file's permission bits are kept. False, with the
// reason in *error, when it could not.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// True when both names lead to one existing file (the same device and inode).
bool SameFile(const QString& a, const QString& b);

} // namespace platform
