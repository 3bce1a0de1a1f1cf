#include "folders.h"

#include "platform/fileio.h"
#include "platform/filesystem.h"
#include "platform/oserror.h"
#include "platform/platform.h"
#include "settings/group.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace settings {
namespace {

Group folders() {
    return Group::of(section::Folders);
}

QString defaultPlace(const QString& name) {
    return BaseFolder() + platform::NativePath(name) + u'/';
}

// The tree in creation order, parents before children. Beside this program's own folders it
// holds those of the sibling products, so that any of them can be installed first.
const char* const kTree[] = {
    "archive",
    "backup",
    "data",
    "data\\solvarde",
    "data\\regnskap",
    "data\\lager",
    "data\\docs",
    "data\\kasse",
    "etc",
    "export",
    "export\\xml",
    "export\\pdf",
    "export\\csv",
    "export\\html",
    "export\\html\\varer",
    "import",
    "images",
    "spool",
    "tmp",
    "xml",
    "log",
    "maler",
    "maler\\docs",
    "maler\\rapporter",
};

} // namespace

QString BaseFolder() {
    return platform::EnvironmentVariable("APPDATA") +
           platform::NativePath(QStringLiteral("\\Morvikan\\"));
}

QString morvikanpath(const QString& name) {
    const QString base = BaseFolder();
    if (name.isEmpty())
        return base;
    QString path = folders().readText(key::FolderPath, name);
    if (path.isEmpty())
        path = defaultPlace(name);
    // Only folders inside the family's own tree are ever created; "bin" never is.
    if (!platform::FolderExists(path) && name != folder::Bin && path.contains(base)) {
        textfiles::LogMessage(QStringLiteral("kt_reg.morvikanpath(") + name +
                              QStringLiteral("): Lager mappen ") + path);
        // A folder that cannot be made shows when a file in it is opened.
        static_cast<void>(platform::MakeFolderTree(path));
    }
    path = platform::WithSeparator(path);
    SetFolder(name, path);
    // A failed flush keeps the settings in memory and has logged why.
    static_cast<void>(FlushSettings());
    return path;
}

void SetFolder(const QString& name, const QString& path) {
    QString stored = platform::WithSeparator(path);
    // A line break cannot stand in a line of the file: the folder's usual place is recorded.
    if (stored.contains(u'\n') || stored.contains(u'\r')) {
        const QString usual = defaultPlace(name);
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Mappen ") + name +
                              QStringLiteral(" har linjeskift i navnet og kan ikke lagres: ") +
                              stored + QStringLiteral("; bruker ") + usual);
        stored = usual;
    }
    folders().writeText(key::FolderPath, stored, name);
}

void mkdirsafe(const QString& path) {
    const int err = platform::MakeFolder(path).error();
    if (err == 0) {
        textfiles::LogMessage(QStringLiteral("Oppretter mappen ") + path);
        return;
    }
    const int code = err == EEXIST ? 183 : platform::WindowsErrorFromErrno(err, path);
    textfiles::LogMessage(QStringLiteral("FEIL: [mkdirsafe:") + QString::number(code) +
                          QStringLiteral("] kan ikke opprette mappen ") + path);
}

void InstallFolders() {
    SetFolder(folder::Doc, QDir::cleanPath(ProgramFolder() + QStringLiteral("../doc")));
    const QString base = BaseFolder();
    if (!platform::FolderExists(base))
        static_cast<void>(platform::MakeFolderTree(base)); // the tree below tells, folder by folder
    for (const char* name : kTree) {
        const QString path = base + platform::NativePath(QLatin1String(name));
        mkdirsafe(path);
        SetFolder(QLatin1String(name), path);
    }
}

QString ProgramFolder() {
    SetFolder(folder::Bin, QFileInfo(platform::ProgramFilePath()).absolutePath());
    return morvikanpath(folder::Bin);
}

QString LogFolder() {
    const QString log = folder::Log;
    if (!platform::FolderExists(morvikanpath(log))) {
        SetFolder(log, platform::EnvironmentVariable("APPDATA") +
                           platform::NativePath(QStringLiteral("\\Morvikan\\log\\")));
        static_cast<void>(platform::MakeFolderTree(morvikanpath(log))); // the log's save tells
    }
    return morvikanpath(log);
}

} // namespace settings
