#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Everything that asks the operating system lives behind this header, so the units above it stay
// portable and tests can replace the few seams that matter (command line, message boxes).
namespace platform {

// The Windows environment names the family uses ("APPDATA", "TEMP", "USERPROFILE", "USERNAME",
// "WINDIR", "SystemRoot"), with Linux fallbacks when a name is unset or empty. Any other name is
// read as it is. Folders come back without a trailing separator, as the environment holds them.
QString EnvironmentVariable(const char* name);

// A folder or file name in the family's form ("\Morvikan\log\") as a native path.
QString NativePath(QString path);

// The path with one trailing separator; an empty path stays empty.
QString WithSeparator(QString path);

// Full path of the running program file.
QString ProgramFilePath();
// Tests pretend to run from elsewhere; an empty text gives the real path back.
void SetProgramFilePathForTesting(const QString& path);

// The command line: index 0 is the program path, then the arguments. main() sets it once.
QStringList CommandLine();
void SetCommandLine(const QStringList& arguments);

// Local date and time in the user's regional format: short date, a blank, long time without a
// time zone; only the date at exact midnight.
QString LocalDateTimeText(const QDateTime& when);
QString NowText();

// The clock behind NowText; tests fix it. An empty clock is the system's.
using Clock = std::function<QDateTime()>;
Clock SetClock(Clock clock); // returns the clock it replaces

// The modal "FEIL" message box. What shows it depends on how the program runs: a widget box,
// standard error in a headless batch, a recorder in tests.
using MessageSink = std::function<void(const QString& text)>;
void ShowMessage(const QString& text);
MessageSink SetMessageSink(MessageSink sink); // returns the sink it replaces

// File tests. A folder is not a file. Read-only means the owner's write bit is clear, the
// counterpart of the read-only attribute (access() would always say yes to root).
bool FileExists(const QString& name);
bool FolderExists(const QString& name);
bool IsReadOnly(const QString& name);

// The graphical session, if any.
bool HasDisplay();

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
