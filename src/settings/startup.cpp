/*
 * Brings up the settings and the log in one fixed sequence, and writes the settings back at the
 * end. The command line is scanned first, because its switches decide early logging and the
 * overrides before the settings file is opened. Once the file is open its keys take over: they
 * settle the log and the removal of temporary files. If the opening fails, the sequence ends there
 * and none of the later steps run.
 */
#include "startup.h"

#include "platform/fileio.h"
#include "platform/platform.h"
#include "settings/cleanup.h"
#include "settings/environment.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "textfiles/textfil.h"

namespace kt_reg {
namespace {

void log(const QString& message) {
    textfil::LogMessage(message);
}

} // namespace

// Starts at 1, as element 0 is the program file. A switch that comes last gets an empty value but
// still sets its flag, and a repeated one keeps its last value. For "-ip --debug" ip becomes
// "--debug" and debug is set too.
RuntimeSwitches ScanRuntimeSwitches(const QStringList& arguments) {
    RuntimeSwitches found;
    // Each argument is examined, also one that is the value of the switch before it.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--debug")) {
            found.debug = true;
        } else if (arg == QLatin1String("-install")) {
            found.install = true;
        } else if (arg == QLatin1String("-ip")) {
            found.ip = arguments.value(i + 1);
            found.hasIp = true;
        } else if (arg == QLatin1String("--user")) {
            found.user = arguments.value(i + 1);
            found.hasUser = true;
        }
    }
    return found;
}

bool StartUnit(QString* error) {
    ResetSettings();
    const RuntimeSwitches switches = ScanRuntimeSwitches(platform::CommandLine());
    // Logging goes on before the settings file is opened; LogToFile replaces that choice further
    // down, while the verbose choice stays.
    if (switches.debug || switches.install) {
        textfil::SetLogEnabled(true);
        textfil::SetVerboseLog(true);
    }
    if (switches.hasIp)
        SetIpOverride(switches.ip);
    if (switches.hasUser)
        SetUserOverride(switches.user);

    if (!SettingsStartup(error))
        return false;
    SetFolder(QStringLiteral("etc"), SettingsFolder());
    if (switches.install || !platform::FolderExists(BaseFolder() + QStringLiteral("data")))
        InstallFolders();

    textfil::SetLogEnabled(IniReadBool(QStringLiteral("LogToFile")));
    if (IniReadBool(QStringLiteral("ClearLogFileOnStartup")))
        textfil::ClearLog();
    // LoadLog finds out itself whether the file is there: asked twice, a disk that fails in between
    // would have the earlier runs' lines written over.
    textfil::LoadLog();
    if (IniReadBool(QStringLiteral("DeleteTemporaryFiles")))
        CleanTemporaryFiles(IniReadBool(QStringLiteral("DeleteSystemTemporaryFiles")));
    LogFolder();
    // Verbose logging asked for by a switch is kept. The setting can only turn it on, and only
    // while the log itself is enabled.
    if (!textfil::VerboseLog())
        textfil::SetVerboseLog(IniReadBool(QStringLiteral("VerboseLogging")) &&
                               textfil::LogEnabled());

    if (textfil::LogEnabled()) {
        log(QStringLiteral("START: ") + platform::ProgramFilePath());
        log(QStringLiteral("INIFIL: ") + SettingsFileName());
        log(QStringLiteral("BRUKER: ") + CurrentUserName());
        if (textfil::VerboseLog())
            LogLogin();
    }
    return true;
}

bool StopUnit(QString* error) {
    return SettingsShutdown(error);
}

// Must run before the shutdown, which empties the settings file's name.
void LogExitSummary() {
    if (!textfil::VerboseLog())
        return;
    const QString name = SettingsFileName();
    if (platform::IsReadOnly(name))
        log(QStringLiteral("ADVARSEL: ") + name +
            QStringLiteral(" er skrivebeskyttet og vil ikke bli lagret."));
    else
        log(QStringLiteral("Oppdaterer ") + name);
    log(QStringLiteral("AVSLUTTER PROGRAM. ") + QString::number(textfil::ErrorCount()) +
        QStringLiteral(" feilmeldinger og ") + QString::number(textfil::WarningCount()) +
        QStringLiteral(" advarsler"));
    if (textfil::HintCount() > 0)
        log(QStringLiteral("Det ble gitt ") + QString::number(textfil::HintCount()) +
            QStringLiteral(" hint i programmet"));
}

} // namespace kt_reg
