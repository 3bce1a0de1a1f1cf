#include "filesystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

RemovalRefusal& refusal() {
    static RemovalRefusal r;
    return r;
}

CursorSink& cursorSink() {
    static CursorSink s;
    return s;
}

bool refused(const QByteArray& path) {
    return refusal() && refusal()(QFile::decodeName(path));
}

} // namespace

QList<FolderEntry> ListFolder(const QByteArray& folder) {
    QList<FolderEntry> entries;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return entries;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        FolderEntry entry{QFile::decodeName(name), name, false, false};
        struct stat st;
        if (::lstat((prefix + name).constData(), &st) == 0) {
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.readOnly = !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
        }
        entries.append(entry);
    }
    ::closedir(dir);
    return entries;
}

bool RemoveFile(const QByteArray& path) {
    return !refused(path) && ::unlink(path.constData()) == 0;
}

bool RemoveFolder(const QByteArray& path) {
    return !refused(path) && ::rmdir(path.constData()) == 0;
}

void MakeWritable(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        ::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [error](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    // Through a link the file it points to is replaced, not the link.
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat old;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, ::stat(target.constData(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~mask);
    // A short write is no error by itself: keep writing until one says why it stopped.
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? n : 0;
    }
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // No flush to the disk here: the rename alone makes the change all or nothing for every
    // reader, and waiting for the disk would also wait for every other file written before.
    if (ok && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    if (ok)
        err = errno;
    ::unlink(temporary.constData());
    return fail(err);
}

void SetRemovalRefusal(RemovalRefusal refuse) {
    refusal() = std::move(refuse);
}

void ShowBusyCursor() {
    if (cursorSink())
        cursorSink()(true);
}

void ShowDefaultCursor() {
    if (cursorSink())
        cursorSink()(false);
}

void SetCursorSink(CursorSink sink) {
    cursorSink() = std::move(sink);
}

} // namespace platform
