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

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool refused(const QString& path) { return refusal() && refusal()(path); }

} // namespace

QList<FolderEntry> ListFolder(const QString& folder) {
    QList<FolderEntry> entries;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir)
        return entries;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        struct stat st;
        FolderEntry entry{name, false, false};
        if (::lstat(native(prefix + name).constData(), &st) == 0) {
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.readOnly = !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
        }
        entries.append(entry);
    }
    ::closedir(dir);
    return entries;
}

bool RemoveFile(const QString& path) {
    return !refused(path) && ::unlink(native(path).constData()) == 0;
}

bool RemoveFolder(const QString& path) {
    return !refused(path) && ::rmdir(native(path).constData()) == 0;
}

void MakeWritable(const QString& path) {
    struct stat st;
    const QByteArray p = native(path);
    if (::lstat(p.constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        ::chmod(p.constData(), (st.st_mode & 07777) | S_IWUSR);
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

void SetRemovalRefusal(RemovalRefusal refuse) { refusal() = std::move(refuse); }

void ShowBusyCursor() {
    if (cursorSink())
        cursorSink()(true);
}

void ShowDefaultCursor() {
    if (cursorSink())
        cursorSink()(false);
}

void SetCursorSink(CursorSink sink) { cursorSink() = std::move(sink); }

} // namespace platform
