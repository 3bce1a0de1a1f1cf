#include "filesystem.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <dirent.h>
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
    // Unbuffered: Qt's buffered flush takes a short write (a full disk) for success and would
    // commit a cut file. A short write is no error either, so keep writing until one says why.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        ok = written > 0;
        done += written;
    }
    if (ok && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false; // the temporary file goes with `file`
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
