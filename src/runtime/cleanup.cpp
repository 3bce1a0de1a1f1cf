#include "cleanup.h"

#include "platform/cursor.h"
#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/filesystem.h"
#include "platform/names.h"
#include "platform/platform.h"
#include "settings/folders.h"
#include "textfiles/programlog.h"

#include <QFileInfo>

namespace runtime {
namespace {

void log(const QString& message) {
    textfiles::LogMessage(message);
}

bool upperContains(const QString& path, const char* word) {
    return path.toUpper().contains(QLatin1String(word));
}

// Where a configured folder really is: absolute, with ".", ".." and links resolved, ending in a
// separator. Empty when there is no such folder. Every guard judges this path, so no spelling
// of a path can pass a guard for one folder and empty another.
QString realFolder(const QString& path) {
    const QString real = platform::RealPath(path);
    return platform::FolderExists(real) ? platform::WithSeparator(real) : QString();
}

bool isTempFolder(const QString& realFolder) {
    return realFolder.size() > 3 && upperContains(realFolder, "TEMP");
}

void emptyFolder(const platform::OpenFolder& dir, const QString& folder);

// A subfolder is emptied and then removed by way of the folder that holds it.
void removeSubfolder(const platform::OpenFolder& dir, const QByteArray& name, const QString& path) {
    emptyFolder(dir.subfolder(name), path);
    if (!dir.removeFolder(name))
        log(QStringLiteral("FEIL: kan ikke slette mappen ") + path);
}

void emptyFolder(const platform::OpenFolder& dir, const QString& folder) {
    platform::ShowBusyCursor();
    const bool verbose = textfiles::VerboseLog();
    if (verbose)
        log(QStringLiteral("Sletter mappen ") + folder);
    // A read-only folder keeps nothing from being emptied, as on the system the family was built
    // for; a folder that stays gets its mode back afterwards. A read-only file needs nothing: it
    // goes with a writable folder, and its mode may be that of a hard link's other name outside.
    const auto mode = dir.makeWritable();
    for (const platform::OpenFolder::Entry& entry : dir.entries()) {
        const QString path = folder + platform::DecodeName(entry.name);
        // What is mounted here is not ours to empty, and the mount point cannot go.
        if (entry.mountPoint) {
            log(entry.isFolder ? QStringLiteral("FEIL: kan ikke slette mappen ") + path + u'/'
                               : QStringLiteral("FEIL: kan ikke slette filen ") + path);
            continue;
        }
        if (entry.isFolder) {
            removeSubfolder(dir, entry.name, path + u'/');
            continue;
        }
        if (verbose)
            log(QStringLiteral("Sletter ") + path);
        if (!dir.removeFile(entry.name))
            log(QStringLiteral("FEIL: kan ikke slette filen ") + path);
    }
    if (mode)
        dir.restoreMode(*mode);
    platform::ShowDefaultCursor();
}

} // namespace

void CleanTemporaryFiles(bool includeSystemFolders) {
    log(QStringLiteral("Sletter midlertidige filer opprettet av Morvikan programmer"));
    const QString tmp = realFolder(settings::morvikanpath(settings::folder::Temporary));
    if (tmp.size() > 3 && upperContains(tmp, "TMP"))
        ClearFolder(tmp);
    if (!includeSystemFolders)
        return;
    const QString temp = realFolder(platform::TempFolder());
    if (isTempFolder(temp)) {
        log(QStringLiteral("Sletter midlertidige filer i Windows"));
        ClearFolder(temp);
        // Judged like the first: its name alone says nothing when it is a link.
        const QString windowsTemp = realFolder(platform::EnvironmentVariable("WINDIR") +
                                               platform::NativePath(QStringLiteral("\\temp\\")));
        if (isTempFolder(windowsTemp))
            ClearFolder(windowsTemp);
    }
    const QString spool = realFolder(platform::SpoolFolder());
    if (upperContains(spool, "SPOOL")) {
        log(QStringLiteral("Sletter skriverkøer"));
        ClearFolder(spool);
    }
}

bool MayClearFolder(const QString& realFolder) {
    return realFolder.size() >= 7;
}

void ClearFolder(const QString& path) {
    const QString folder = realFolder(path);
    if (!folder.isEmpty() && MayClearFolder(folder))
        DeleteFolderTree(folder, folder);
}

void DeleteFolderTree(const QString& folder, const QString& keep) {
    const QString real = realFolder(folder);
    if (real.isEmpty())
        return;
    if (folder == keep) {
        emptyFolder(platform::OpenFolder::openReal(real), folder);
        return;
    }
    const QFileInfo info(real.chopped(1));
    removeSubfolder(platform::OpenFolder::openReal(info.path()),
                    platform::EncodeName(info.fileName()), folder);
}

} // namespace runtime
