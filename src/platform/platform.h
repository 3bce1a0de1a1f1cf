#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

// The running process and what it is told: environment variables, its own file, its command line,
// the display, the operating system's version.
namespace platform {

// The Windows environment names the family uses ("APPDATA", "TEMP", "USERPROFILE", "USERNAME",
// "WINDIR", "SystemRoot"), with Linux fallbacks when a name is unset or empty. Any other name is
// read as it is. Folders come back without a trailing separator, as the environment holds them.
SAMFLYT_CORE_EXPORT QString EnvironmentVariable(const char* name);

// A folder or file name in the family's form ("\Morvikan\log\") as a native path.
QString NativePath(QString path);

// The path with one trailing separator; an empty path stays empty.
QString WithSeparator(QString path);

// Full path of the running program file; tests pretend to run from elsewhere through the seam
// (an empty text stands for the real path).
SAMFLYT_CORE_EXPORT QString ProgramFilePath();
Seam<QString>& ProgramPathOverride();

// The command line: index 0 is the program path, then the arguments. main() sets it once.
SAMFLYT_CORE_EXPORT QStringList CommandLine();
SAMFLYT_CORE_EXPORT Seam<QStringList>& Arguments();

// The graphical session, if any.
SAMFLYT_CORE_EXPORT bool HasDisplay();

// The operating system's version in the shape the family's programs expect. Linux reports
// platform 3 and takes major, minor and build from the kernel release.
struct OsVersion {
    int platformId;
    int major;
    int minor;
    int build;
};
OsVersion GetOsVersion();
// The version a kernel release text gives: its leading dotted numbers ("6.1.0-18-amd64" gives
// 6, 1, 0); a missing number is 0.
OsVersion OsVersionFromRelease(const QString& release);

} // namespace platform
