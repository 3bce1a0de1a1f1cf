#include "trust.h"

#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/newfile.h"
#include "platform/platform.h"

#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kEveryoneWrites = S_IWOTH;

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

bool OwnedByUs(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

bool SharedFolder(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && (folder.st_mode & kEveryoneWrites) != 0 &&
           (folder.st_mode & S_ISVTX) != 0;
}

bool TrustedFolder(const struct stat& folder) {
    return OwnedByUs(folder.st_uid) &&
           ((folder.st_mode & kEveryoneWrites) == 0 || (folder.st_mode & S_ISVTX) != 0);
}

bool MayFollowLink(const struct stat& link) {
    return OwnedByUs(link.st_uid);
}

bool MayUseFile(const struct stat& file, const struct stat& folder) {
    return !SharedFolder(folder) || OwnedByUs(file.st_uid);
}

QByteArray GuardedTree() {
    const QString appData = EnvironmentVariable("APPDATA");
    return EncodeName(appData) + "/Morvikan";
}

QString LinkRefusal(const QByteArray& link, bool inSharedFolder) {
    return QStringLiteral("lenken ") + DecodeName(link) +
           (inSharedFolder ? QStringLiteral(" i en felles mappe") : QString()) +
           QStringLiteral(" tilhører en annen bruker og blir ikke fulgt");
}

QString FolderRefusal(const QByteArray& folder, const struct stat& info) {
    return QStringLiteral("mappen ") + DecodeName(folder) +
           (OwnedByUs(info.st_uid) ? QStringLiteral(" kan endres av alle brukere")
                                   : QStringLiteral(" tilhører en annen bruker"));
}

QString FileRefusal(const QByteArray& file, bool inSharedFolder) {
    return QStringLiteral("filen ") + DecodeName(file) +
           (inSharedFolder ? QStringLiteral(" i en felles mappe") : QString()) +
           QStringLiteral(" tilhører en annen bruker");
}

QString WriteRefusal(const QString& name) {
    return ResolveForWriting(EncodeName(name)).refusal;
}

QString UseRefusal(const QString& name) {
    const QByteArray path = EncodeName(AbsolutePath(name));
    const LinkFreePath resolved = ResolveForWriting(path, folderOf(path));
    if (!resolved.refusal.isEmpty())
        return resolved.refusal;
    const FileCalls& sys = FileSystem().get();
    struct stat file;
    struct stat folder;
    if (resolved.error != 0 || sys.lstat(resolved.path.constData(), &file) != 0 ||
        sys.stat(folderOf(resolved.path).constData(), &folder) != 0)
        return {}; // not there to be used: the load finds out itself
    if (!OwnedByUs(file.st_uid))
        return FileRefusal(resolved.path, SharedFolder(folder));
    return {};
}

} // namespace platform
