/*
 * Empties the family's tmp folder and, on request, the system's temp and spool folders.
 * CleanTemporaryFiles picks the paths and tests their names, ClearFolder tests length and
 * existence, and DeleteFolderTree starts the recursive deletion with no test of its own. A failed
 * deletion is logged and the walk goes on.
 */
#include "cleanup.h"

#include "platform/filesystem.h"
#include "platform/platform.h"
#include "settings/environment.h"
#include "settings/folders.h"
#include "textfiles/textfil.h"

#include <QFile>

namespace kt_reg {
namespace {

void log(const QString& message) {
    textfil::LogMessage(message);
}

// Only the path is turned to upper case, so word must be given in capitals.
bool upperContains(const QString& path, const char* word) {
    return path.toUpper().contains(QLatin1String(word));
}

// The folder's name twice: as text for the log and as the system's bytes for the work.
void deleteTree(const QString& folder, const QByteArray& native, const QString& keep) {
    platform::ShowBusyCursor();
    const bool verbose = textfil::VerboseLog();
    if (verbose)
        log(QStringLiteral("Sletter mappen ") + folder);
    for (const platform::FolderEntry& entry : platform::ListFolder(native)) {
        // Names are appended as they are, so folder and native must already end in a separator.
        const QString path = folder + entry.name;
        const QByteArray nativePath = native + entry.nativeName;
        if (entry.isFolder) {
            deleteTree(path + u'/', nativePath + '/', keep);
            continue;
        }
        if (entry.readOnly)
            platform::MakeWritable(nativePath);
        if (verbose)
            log(QStringLiteral("Sletter ") + path);
        if (!platform::RemoveFile(nativePath))
            log(QStringLiteral("FEIL: kan ikke slette filen ") + path);
    }
    // The comparison is by text, closing separator included. ClearFolder passes one string as both
    // folder and keep, so the top folder is emptied but stays.
    if (folder != keep && !platform::RemoveFolder(native))
        log(QStringLiteral("FEIL: kan ikke slette mappen ") + folder);
    platform::ShowDefaultCursor();
}

} // namespace

void CleanTemporaryFiles(bool includeSystemFolders) {
    log(QStringLiteral("Sletter midlertidige filer opprettet av Morvikan programmer"));
    // This path can come from the settings, so its name is tested before anything is deleted.
    const QString tmp = morvikanpath(QStringLiteral("tmp"));
    if (tmp.size() > 3 && upperContains(tmp, "TMP"))
        ClearFolder(tmp);
    if (!includeSystemFolders)
        return;
    const QString temp = TempFolder() + u'/';
    if (temp.size() > 3 && upperContains(temp, "TEMP")) {
        log(QStringLiteral("Sletter midlertidige filer i Windows"));
        ClearFolder(temp);
        // With WINDIR empty the path is just "\temp\", six characters, and ClearFolder turns it
        // away.
        ClearFolder(platform::EnvironmentVariable("WINDIR") +
                    platform::NativePath(QStringLiteral("\\temp\\")));
    }
    const QString spool = SpoolFolder();
    if (upperContains(spool, "SPOOL")) {
        log(QStringLiteral("Sletter skriverkøer"));
        ClearFolder(spool);
    }
}

// The length counts the closing separator: "C:\tmp" becomes 7 characters and passes, "/tmp"
// becomes 5 and is left alone.
void ClearFolder(const QString& path) {
    const QString folder = platform::WithSeparator(path);
    // A short path may be a root: never clean one.
    if (folder.size() >= 7 && platform::FolderExists(folder))
        DeleteFolderTree(folder, folder);
}

void DeleteFolderTree(const QString& folder, const QString& keep) {
    deleteTree(folder, QFile::encodeName(folder), keep);
}

} // namespace kt_reg
