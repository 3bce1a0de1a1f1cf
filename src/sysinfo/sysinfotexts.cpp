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
constexpr int kPointerSize = 256;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// A file in a folder, one separator between them whether the folder ends in one or not.
QString inFolder(const QString& folder, const char* name) {
    const QString separator = platform::NativePath(QStringLiteral("\\"));
    return (folder.endsWith(separator) ? folder : folder + separator) + QLatin1String(name);
}

} // namespace

SysInfoQueries SystemQueries() {
    SysInfoQueries q;
    q.programName = ProgramName;
    q.commandLine = platform::CommandLine;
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

QString PersonalSettingsFile(const QString& settingsFolder, const QString& userName) {
    return settingsFolder + userName + QStringLiteral(".INI");
}

QString MemoryText(quint32 totalPhys, const QLocale& locale) {
    const qint64 kilobytes = std::llround(double(totalPhys) / 1024.0);
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(kilobytes) + QStringLiteral(" KB");
}

SysInfoTexts FillSysInfo(const SysInfoQueries& q) {
    SysInfoTexts t;
    t.Label13 = q.programName();
    t.cProgramnavn = q.expandFileName(q.commandLine().value(0));

    const platform::MemoryStatus memory = q.memoryStatus();
    t.PhysMem = MemoryText(memory.totalPhys, q.locale);
    t.FreeRes = QString::number(memory.memoryLoad) + QStringLiteral(" %");

    t.v_init = latin1(samflyt::kVersion);
    t.v_build = latin1(samflyt::kBuildNumber);
    t.v_firma = latin1(kDatabaseServer);
    t.n_build = latin1(samflyt::kReleaseDate);
    t.v_Flash = latin1(kDatabaseVersion);
    t.v_Compiler = latin1(samflyt::kCompiler);
    t.v_id = latin1(samflyt::kBuildId);

    t.n_fil = q.settingsFileName();
    const QString folder = q.settingsFolder();
    t.nb_fil = PersonalSettingsFile(folder, q.currentUserName());
    t.v_platform = q.platformDescription();
    t.n_system = q.systemFolder();
    t.xmlv = latin1(xmlreader::kComponentName) + u' ' + latin1(xmlreader::kComponentVersion);
    t.eLogfil = q.logFileName();
    const QString hosts = q.hostsFolder();
    t.lHosts = inFolder(hosts, "hosts");
    t.lLMHosts = inFolder(hosts, "lmhosts");
    t.cData = q.morvikanpath(QStringLiteral("data"));

    const QStringList parameters = q.commandLine().mid(1);
    t.ParamMemoVisible = !parameters.isEmpty();
    t.lParameter = parameters.isEmpty() ? QStringLiteral("Ingen parametere til programmet")
                                        : QStringLiteral("Parameter:");
    t.ParamMemo = parameters;

    t.SolvardeLabel = DbProductName();
    t.SolvardeCache = latin1(kWriteCache);
    t.Versjon = QStringLiteral("Versjon ") + DbProductVersion();
    t.Dato = QStringLiteral("Oppdatert ") + DbProductDate();
    t.Bruker = DbUserMode();
    t.Peker = QStringLiteral("Pekerstørrelse (datapointer) ") + QString::number(kPointerSize) +
              QStringLiteral(" bytes");
    t.NotesLabel = q.notesDataFolder();
    t.ProgramdataLabel = q.environment("APPDATA");
    t.Innstillinger = q.environment("TEMP");
    t.PennfareLabel = q.reportVersionText + QStringLiteral("  ") + q.reportVersionDate;
    return t;
}

} // namespace sysinfo
