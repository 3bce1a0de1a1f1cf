#include "appendlines.h"

#include "platform/ansi.h"
#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/newfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const FileCalls& sys() {
    return FileSystem().get();
}

// The bytes at `offset`, as many as fit in `size` and the file holds: how many there are.
Result<qsizetype> readAt(int fd, off_t offset, char* buffer, qsizetype size, const QString& path) {
    if (sys().lseek(fd, offset, SEEK_SET) < 0)
        return Failure{errno, "lseek", path};
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ReadSome(fd, buffer + got, size - got);
        if (n < 0)
            return Failure{errno, "read", path};
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

TextEncoding encodingOf(QByteArrayView head, qsizetype& markSize) {
    TextEncoding found = TextEncoding::Ansi;
    decodeText(head, found);
    markSize = found == TextEncoding::Ansi ? 0 : found == TextEncoding::Utf8Bom ? 3 : 2;
    return found;
}

// Whether the file's last character ends a line (or there is no character at all).
bool endsItsLastLine(QByteArrayView tail, TextEncoding encoding) {
    if (tail.isEmpty())
        return true;
    char32_t last = static_cast<unsigned char>(tail.back());
    if (encoding == TextEncoding::Utf16LeBom || encoding == TextEncoding::Utf16BeBom) {
        if (tail.size() < 2)
            return true;
        const auto a = static_cast<unsigned char>(tail[tail.size() - 2]);
        const auto b = static_cast<unsigned char>(tail.back());
        last = encoding == TextEncoding::Utf16LeBom ? char32_t(a | b << 8) : char32_t(a << 8 | b);
    }
    return last == u'\n' || last == u'\r';
}

// The file to be read and added to, with links followed as for every file the program writes.
Result<int> openForAppending(const QString& name) {
    QByteArray path = EncodeName(name);
    int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const Result<ResolvedPath> resolved = ResolveForWriting(path);
    if (!resolved)
        return resolved.failure();
    if (!resolved->byKernel)
        path = resolved->path, flags |= O_NOFOLLOW;
    const int fd = OpenRetrying(path.constData(), flags, 0);
    if (fd < 0)
        return Failure{errno, "open", name};
    return fd;
}

QByteArray noteFor(const QString& path) {
    const QByteArray name = EncodeName(path);
    const qsizetype slash = name.lastIndexOf('/');
    return name.first(slash + 1) + '.' + name.sliced(slash + 1) + ".samflyt-append";
}

// What the note says: the file (device and inode), its length before the append and after it.
QByteArray noteText(const struct stat& info, qsizetype appending) {
    const qint64 before = qint64(info.st_size);
    return QByteArray::number(quint64(info.st_dev)) + ' ' +
           QByteArray::number(quint64(info.st_ino)) + ' ' + QByteArray::number(before) + ' ' +
           QByteArray::number(before + appending) + '\n';
}

// After the append: a note that cannot be removed at once is tried once more. One left over does
// no harm: it takes back only an append that did not reach its end.
void removeNote(const QByteArray& note) {
    if (sys().unlink(note.constData()) != 0 && errno != ENOENT)
        sys().unlink(note.constData());
}

// Made before the append, never over another: false when there is no room for it, and the
// append goes on unguarded.
bool writeNote(const QByteArray& note, const struct stat& info, qsizetype appending) {
    const int fd =
        OpenRetrying(note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray text = noteText(info, appending);
    const bool written = bool(WriteAll(fd, text.constData(), text.size()));
    if (CloseFile(fd) && written)
        return true;
    removeNote(note);
    return false;
}

// A note left by an append that was cut short: the file goes back to its length before, if it is
// still that file and holds part of that append (a whole one stays). A note that is not the
// running user's, or that says nothing whole, is only removed.
void takeBackInterruptedAppend(const QByteArray& note, int fd, const struct stat& file) {
    const int noteFd = OpenRetrying(note.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (noteFd < 0)
        return;
    struct stat info;
    char buffer[128];
    ssize_t got = -1;
    if (sys().fstat(noteFd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        got = ReadSome(noteFd, buffer, sizeof buffer);
    sys().close(noteFd);
    const QList<QByteArray> parts = got > 0 && buffer[got - 1] == '\n'
                                        ? QByteArray(buffer, got - 1).split(' ')
                                        : QList<QByteArray>();
    bool ok = parts.size() == 4;
    const quint64 device = ok ? parts[0].toULongLong(&ok) : 0;
    const quint64 inode = ok ? parts[1].toULongLong(&ok) : 0;
    const qint64 before = ok ? parts[2].toLongLong(&ok) : 0;
    const qint64 after = ok ? parts[3].toLongLong(&ok) : 0;
    const qint64 now = qint64(file.st_size);
    if (ok && device == quint64(file.st_dev) && inode == quint64(file.st_ino) && before >= 0 &&
        before < now && now < after)
        static_cast<void>(sys().ftruncate(fd, off_t(before)));
    removeNote(note);
}

// A plain file its owner may read: as for ReadWholeFile, a cleared read bit holds for root too.
Result<void> checkReadable(int fd, struct stat& info, const QString& path) {
    if (sys().fstat(fd, &info) != 0)
        return Failure{errno, "fstat", path};
    if (!S_ISREG(info.st_mode))
        return Failure{S_ISDIR(info.st_mode) ? EISDIR : EACCES, "open", path};
    if ((info.st_mode & S_IRUSR) == 0)
        return Failure{EACCES, "open", path};
    return {};
}

} // namespace

Result<void> AppendLines(const QString& path, const QStringList& lines) {
    const Result<int> opened = openForAppending(path);
    if (!opened)
        return opened.failure();
    const int fd = *opened;
    auto give = [fd, &path](int err, const char* operation) {
        sys().close(fd);
        return Failure{err, operation, path};
    };
    struct stat info;
    if (Result<void> readable = checkReadable(fd, info, path); !readable) {
        sys().close(fd);
        return readable;
    }
    const QByteArray note = noteFor(path);
    struct stat noteInfo;
    if (sys().lstat(note.constData(), &noteInfo) == 0) {
        takeBackInterruptedAppend(note, fd, info);
        if (sys().fstat(fd, &info) != 0)
            return give(errno, "fstat");
    }
    if (lines.isEmpty()) {
        sys().close(fd);
        return {};
    }
    const off_t size = info.st_size;
    char head[3];
    const Result<qsizetype> headSize =
        readAt(fd, 0, head, qsizetype(std::min<off_t>(size, 3)), path);
    if (!headSize)
        return give(headSize.error(), headSize.failure().operation);
    qsizetype markSize = 0;
    const TextEncoding encoding = encodingOf(QByteArrayView(head, *headSize), markSize);
    const off_t tailStart = std::max<off_t>(markSize, size - 2);
    char tail[2];
    const Result<qsizetype> tailSize =
        readAt(fd, tailStart, tail, qsizetype(size - tailStart), path);
    if (!tailSize)
        return give(tailSize.error(), tailSize.failure().operation);

    QStringList added;
    if (!endsItsLastLine(QByteArrayView(tail, *tailSize), encoding))
        added.append(QString()); // ends the file's last line first
    added += lines;
    QByteArray bytes = encodeLines(added, encoding);
    if (encoding != TextEncoding::Ansi)
        bytes.remove(0, encoding == TextEncoding::Utf8Bom ? 3 : 2); // the file has its mark
    const bool noted = writeNote(note, info, bytes.size());
    if (const Result<void> written = WriteAll(fd, bytes.constData(), bytes.size()); !written) {
        // Lines cut short would run into the next run's: the file goes back to what it held.
        static_cast<void>(sys().ftruncate(fd, size));
        if (noted)
            removeNote(note);
        return give(written.error(), kAppendWrite);
    }
    if (noted)
        removeNote(note);
    if (const Result<void> closed = CloseFile(fd); !closed)
        return Failure{closed.error(), kAppendWrite, path};
    return {};
}

bool AppendInterrupted(const QString& path) {
    struct stat info;
    return sys().lstat(noteFor(path).constData(), &info) == 0;
}

void ForgetInterruptedAppend(const QString& path) {
    sys().unlink(noteFor(path).constData());
}

Result<void> ProbeTextFile(const QString& path) {
    const Result<int> file = OpenFile(path, OpenMode::Read);
    if (!file)
        return file.failure();
    struct stat info;
    Result<void> readable = checkReadable(*file, info, path);
    sys().close(*file);
    return readable;
}

} // namespace platform
