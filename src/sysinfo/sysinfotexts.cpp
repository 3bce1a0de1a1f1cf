/*
 * Turns the answers of a set of queries into finished display texts. SystemQueries binds the
 * queries to the running program and machine, and FillSysInfo calls them one after another and
 * formats what they return. Because FillSysInfo takes the program's and the machine's answers only
 * through that struct, other functions can stand in for the real ones. The product texts and
 * version constants are compiled in and are not asked for.
 */
#include "sysinfotexts.h"

#include "platform/environment.h"
#include "platform/names.h"
#include "platform/platform.h"
#include "samflyt/version.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "sysinfo/dbproduct.h"
#include "sysinfo/programname.h"
#include "textfiles/programlog.h"
#include "xmlreader/linereader.h"

#include <cmath>

namespace sysinfo {
namespace {

// The database server and its access component, as the product was last released with them.
const char kDatabaseServer[] = "Tallvika SQL 6.00";
const char kDatabaseVersion[] = "MySQL 5, Devart DAC 6.10.0.7";
const char kWriteCache[] = "Skrivebuffer AV";
// Only printed in the dialog's text; nothing here measures it or allocates by it.
constexpr int kPointerSize = 256;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// A file in a folder, one separator between them whether the folder ends in one or not.
QString inFolder(const QString& folder, const char* name) {
    // The separator goes through NativePath so that the test and the joining use the same form.
    const QString separator = platform::NativePath(QStringLiteral("\\"));
    return (folder.endsWith(separator) ? folder : folder + separator) + QLatin1String(name);
}

} // namespace

// The functions are stored, not called, so their answers are taken when FillSysInfo asks. The
// locale is the exception: it is fixed here.
SysInfoQueries SystemQueries() {
    SysInfoQueries q;
    q.programName = ProgramName;
    q.commandLine = platform::CommandLine;
    // An empty name stays empty instead of being resolved to some path.
    q.expandFileName = [](const QString& name) {
        return name.isEmpty() ? QString() : platform::AbsolutePath(name);
    };
    q.memoryStatus = platform::GlobalMemoryStatus;
    q.environment = platform::EnvironmentVariable;
    q.systemFolder = platform::SystemFolder;
    q.settingsFileName = settings::SettingsFileName;
    q.settingsFolder = settings::SettingsFolder;
    q.currentUserName = settings::CurrentUserName;
    q.platformDescription = [] { return platform::PlatformDescription(); };
    q.logFileName = textfiles::LogFileName;
    q.hostsFolder = platform::HostsFolder;
    q.morvikanpath = settings::morvikanpath;
    q.notesDataFolder = platform::NotesDataFolder;
    q.locale = QLocale::system();
    return q;
}

// Adds no separator, so the folder must already end in one.
QString PersonalSettingsFile(const QString& settingsFolder, const QString& userName) {
    return settingsFolder + userName + QStringLiteral(".INI");
}

// Rounds to the nearest KB, halves upwards: 1536 bytes are 1.5 and give "2 KB". The 32-bit byte
// count limits the result to 4194304 KB.
QString MemoryText(quint32 totalPhys, const QLocale& locale) {
    const qint64 kilobytes = std::llround(double(totalPhys) / 1024.0);
    QLocale grouped = locale;
    // A locale may be set to leave out the group separator, as the C locale is by default;
    // clearing the option on a copy keeps the caller's locale as it was.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(kilobytes) + QStringLiteral(" KB");
}

// Every function in the struct must be set, since calling an empty std::function throws.
SysInfoTexts FillSysInfo(const SysInfoQueries& q) {
    SysInfoTexts t;
    t.title = q.programName();
    // With an empty command line value(0) gives an empty string rather than failing.
    t.programFile = q.expandFileName(q.commandLine().value(0));

    // Asked once, so that the size and the load come from the same reading.
    const platform::MemoryStatus memory = q.memoryStatus();
    t.physicalMemory = MemoryText(memory.totalPhys, q.locale);
    t.memoryLoad = QString::number(memory.memoryLoad) + QStringLiteral(" %");

    t.version = latin1(samflyt::kVersion);
    t.buildNumber = latin1(samflyt::kBuildNumber);
    t.databaseServer = latin1(kDatabaseServer);
    t.buildDate = latin1(samflyt::kReleaseDate);
    t.databaseVersion = latin1(kDatabaseVersion);
    t.compiler = latin1(samflyt::kCompiler);
    t.buildId = latin1(samflyt::kBuildId);

    t.settingsFile = q.settingsFileName();
    const QString folder = q.settingsFolder();
    t.personalSettingsFile = PersonalSettingsFile(folder, q.currentUserName());
    t.platformDescription = q.platformDescription();
    t.systemFolder = q.systemFolder();
    t.xmlReader = latin1(xmlreader::kComponentName) + u' ' + latin1(xmlreader::kComponentVersion);
    t.logFile = q.logFileName();
    const QString hosts = q.hostsFolder();
    t.hostsFile = inFolder(hosts, "hosts");
    t.lmhostsFile = inFolder(hosts, "lmhosts");
    t.dataFolder = q.morvikanpath(QStringLiteral("data"));

    // The program file is skipped; a list with nothing after it gives an empty result, which
    // selects the other caption and clears parametersShown.
    const QStringList parameters = q.commandLine().mid(1);
    t.parametersShown = !parameters.isEmpty();
    t.parameterCaption = parameters.isEmpty() ? QStringLiteral("Ingen parametere til programmet")
                                              : QStringLiteral("Parameter:");
    t.parameters = parameters;

    t.dbProductName = DbProductName();
    t.dbWriteCache = latin1(kWriteCache);
    t.dbProductVersion = QStringLiteral("Versjon ") + DbProductVersion();
    t.dbProductDate = QStringLiteral("Oppdatert ") + DbProductDate();
    t.dbUserMode = DbUserMode();
    t.pointerSize = QStringLiteral("Pekerstørrelse (datapointer) ") +
                    QString::number(kPointerSize) + QStringLiteral(" bytes");
    t.notesDataFolder = q.notesDataFolder();
    t.appDataFolder = q.environment("APPDATA");
    t.tempFolder = q.environment("TEMP");
    // The caller must have filled in both parts; SystemQueries leaves them empty.
    t.reportVersion = q.reportVersionText + QStringLiteral("  ") + q.reportVersionDate;
    return t;
}

} // namespace sysinfo
