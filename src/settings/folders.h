#pragma once

#include "samflyt/core_export.h"
#include "settings/keys.h" // the folder names the program uses

#include <QString>

// The family's folder tree below the application-data folder. A folder has a short name ("data",
// "data\maler") and its path is recorded under name + "_folder" in section "FOLDERS". Names keep
// their backslash; paths are native and end in a separator.
namespace settings {

QString BaseFolder(); // APPDATA + "/Morvikan/"

SAMFLYT_CORE_EXPORT QString morvikanpath(const QString& name);
void SetFolder(const QString& name, const QString& path);
void mkdirsafe(const QString& path);
void InstallFolders();
QString ProgramFolder();
QString LogFolder();

} // namespace settings
