#include "startup.h"

#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/platform.h"
#include "runtime/cleanup.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "textfiles/textfil.h"

namespace runtime {
namespace {

void log(const QString& message) {
    textfil::LogMessage(message);
}

} // namespace

bool StartSettingsUnit(const RuntimeSwitches& switches, QString* error) {
    kt_reg::ResetSettings();
    if (switches.debug || switches.install) {
        textfil::SetLogEnabled(true);
        textfil::SetVerboseLog(true);
    }
    if (switches.hasIp)
        kt_reg::SetIpOverride(switches.ip);
    if (switches.hasUser)
        kt_reg::SetUserOverride(switches.user);

    if (!kt_reg::SettingsStartup(error))
        return false;
    kt_reg::SetFolder(QStringLiteral("etc"), kt_reg::SettingsFolder());
    if (switches.install || !platform::FolderExists(kt_reg::BaseFolder() + QStringLiteral("data")))
        kt_reg::InstallFolders();

    textfil::SetLogEnabled(kt_reg::IniReadBool(QStringLiteral("LogToFile")));
    if (kt_reg::IniReadBool(QStringLiteral("ClearLogFileOnStartup")))
        textfil::ClearLog();
    // LoadLog finds out itself whether the file is there: asked twice, a disk that fails in between
    // would have the earlier runs' lines written over.
    textfil::LoadLog();
    if (kt_reg::IniReadBool(QStringLiteral("DeleteTemporaryFiles")))
        CleanTemporaryFiles(kt_reg::IniReadBool(QStringLiteral("DeleteSystemTemporaryFiles")));
    kt_reg::LogFolder();
    if (!textfil::VerboseLog())
        textfil::SetVerboseLog(kt_reg::IniReadBool(QStringLiteral("VerboseLogging")) &&
                               textfil::LogEnabled());

    if (textfil::LogEnabled()) {
        log(QStringLiteral("START: ") + platform::ProgramFilePath());
        log(QStringLiteral("INIFIL: ") + kt_reg::SettingsFileName());
        log(QStringLiteral("BRUKER: ") + kt_reg::CurrentUserName());
        if (textfil::VerboseLog())
            LogLogin();
    }
    return true;
}

bool StopSettingsUnit(QString* error) {
    return kt_reg::SettingsShutdown(error, LogExitSummary);
}

void LogExitSummary() {
    if (!textfil::VerboseLog())
        return;
    const QString name = kt_reg::SettingsFileName();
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

void LogLogin() {
    log(QStringLiteral("LOGIN: ") + kt_reg::LogonName() + QStringLiteral("  node: ") +
        platform::MachineName() + QLatin1Char('.') + platform::NetworkDomain() +
        QStringLiteral(" IP:") + platform::IpAddress(kt_reg::IpOverride()));
}

} // namespace runtime
