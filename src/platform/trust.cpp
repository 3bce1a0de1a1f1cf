/*
 * Decides from stat results whether links, folders and files may be relied upon, and puts each
 * refusal into words. The small predicates judge owner and mode bits, and the three refusal
 * builders choose an operation constant that records which rule failed. RefusalText later
 * recognises those constants and writes the sentence for the user. WriteRefusal and UseRefusal tie
 * this together for a file name: they resolve the path and translate a refusal met on the way.
 */
#include "trust.h"

#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/newfile.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kEveryoneWrites = S_IWOTH;

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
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

// Both bits are needed: a folder with mode 1777 is shared, one with mode 0777 is not.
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

// The file's owner counts only in a shared folder; elsewhere this test accepts every owner.
bool MayUseFile(const struct stat& file, const struct stat& folder) {
    return !SharedFolder(folder) || OwnedByUs(file.st_uid);
}

QByteArray GuardedTree() {
    const QString appData = EnvironmentVariable("APPDATA");
    return EncodeName(appData) + "/Morvikan";
}

Failure LinkRefusal(const QByteArray& link, bool inSharedFolder) {
    return {EACCES, inSharedFolder ? kRefusedLinkInShared : kRefusedLink, DecodeName(link)};
}

// Expects a folder that failed TrustedFolder: when the owner is accepted, only the open mode can
// be the reason.
Failure FolderRefusal(const QByteArray& folder, const struct stat& info) {
    return {EACCES, OwnedByUs(info.st_uid) ? kRefusedOpenFolder : kRefusedForeignFolder,
            DecodeName(folder)};
}

Failure FileRefusal(const QByteArray& file, bool inSharedFolder) {
    return {EACCES, inSharedFolder ? kRefusedFileInShared : kRefusedFile, DecodeName(file)};
}

namespace {
bool is(const Failure& failure, const char* operation) {
    return std::strcmp(failure.operation, operation) == 0;
}
} // namespace

bool IsLinkRefusal(const Failure& failure) {
    return is(failure, kRefusedLink) || is(failure, kRefusedLinkInShared);
}

// Rests on RefusalText knowing every operation, so a new refusal constant needs its own branch
// there or it no longer counts as a refusal.
bool IsRefusal(const Failure& failure) {
    return !RefusalText(failure).isEmpty();
}

QString RefusalText(const Failure& failure) {
    if (IsLinkRefusal(failure))
        return QStringLiteral("lenken ") + failure.path +
               (is(failure, kRefusedLinkInShared) ? QStringLiteral(" i en felles mappe")
                                                  : QString()) +
               QStringLiteral(" tilhører en annen bruker og blir ikke fulgt");
    if (is(failure, kRefusedOpenFolder))
        return QStringLiteral("mappen ") + failure.path +
               QStringLiteral(" kan endres av alle brukere");
    if (is(failure, kRefusedForeignFolder))
        return QStringLiteral("mappen ") + failure.path +
               QStringLiteral(" tilhører en annen bruker");
    if (is(failure, kRefusedFile) || is(failure, kRefusedFileInShared))
        return QStringLiteral("filen ") + failure.path +
               (is(failure, kRefusedFileInShared) ? QStringLiteral(" i en felles mappe")
                                                  : QString()) +
               QStringLiteral(" tilhører en annen bruker");
    return {};
}

QString WriteRefusal(const QString& name) {
    const Result<ResolvedPath> resolved = ResolveForWriting(EncodeName(name));
    return resolved ? QString() : RefusalText(resolved.failure());
}

QString UseRefusal(const QString& name) {
    // Made absolute first, so that folderOf yields the file's real folder even for a bare name.
    const QByteArray path = EncodeName(AbsolutePath(name));
    const Result<ResolvedPath> resolved = ResolveForWriting(path, folderOf(path));
    if (!resolved)
        return RefusalText(resolved.failure()); // not there to be used: the load finds out itself
    const FileCalls& sys = FileSystem().get();
    struct stat file;
    struct stat folder;
    // lstat looks at the resolved name itself, while stat follows links to the folder that holds
    // it.
    if (sys.lstat(resolved->path.constData(), &file) != 0 ||
        sys.stat(folderOf(resolved->path).constData(), &folder) != 0)
        return {}; // not there to be used: the load finds out itself
    // Stricter than MayUseFile: the owner must be accepted in any folder, and SharedFolder only
    // selects the wording.
    if (!OwnedByUs(file.st_uid))
        return RefusalText(FileRefusal(resolved->path, SharedFolder(folder)));
    return {};
}

} // namespace platform
