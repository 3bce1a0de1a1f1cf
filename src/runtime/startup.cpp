/*
 * Brings up settings, folders and logging in a fixed order, and writes the settings back at the
 * end. StartSettingsUnit applies the command line's choices first, then reads the settings, and
 * only then uses them to set up the log and clean temporary folders. StopSettingsUnit hands
 * LogExitSummary to the settings shutdown as a callback.
 */
#include "startup.h"

#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/platform.h"
#include "runtime/cleanup.h"
#include "settings/folders.h"
#include "settings/group.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

namespace runtime {
namespace {

void log(const QString& message) {
    textfiles::LogMessage(message);
}

textfiles::LogSwitches logSwitches(const settings::Group& options) {
    using namespace settings;
    textfiles::LogSwitches switches;
    switches.toFile = options.readBool(key::LogToFile);
    switches.verbose = options.readBool(key::VerboseLogging);
    switches.clearOnStartup = options.readBool(key::ClearLogFileOnStartup);
    switches.unresolvedTokens = options.readBool(key::LogUnresolvedTokens);
    return switches;
}

} // namespace

bool StartSettingsUnit(const RuntimeSwitches& switches, QString* error) {
    settings::ResetSettings();
    // Done before the settings are read, so detailed logging is already asked for during the steps
    // that come before StartLogging.
    if (switches.debug || switches.install) {
        textfiles::SetLogEnabled(true);
        textfiles::SetVerboseLog(true);
    }
    // Tested by the flag and not by the text, so an override given as empty text is still passed
    // on.
    if (switches.hasIp)
        settings::SetIpOverride(switches.ip);
    if (switches.hasUser)
        settings::SetUserOverride(switches.user);

    if (!settings::SettingsStartup(error))
        return false;
    // Comes after SettingsStartup has succeeded; a failure there returns before folders are
    // created or emptied.
    settings::SetFolder(settings::folder::Etc, settings::SettingsFolder());
    // A missing data folder is taken as a first run and has the same effect as "-install", apart
    // from the detailed log.
    if (switches.install ||
        !platform::FolderExists(settings::BaseFolder() + settings::folder::Data))
        settings::InstallFolders();

    const settings::Group options = settings::Group::of(settings::section::Standard);
    textfiles::StartLogging(logSwitches(options));
    // The system folders' setting counts only inside this one: with DeleteTemporaryFiles off,
    // nothing is cleaned whatever the other says.
    if (options.readBool(settings::key::DeleteTemporaryFiles))
        CleanTemporaryFiles(options.readBool(settings::key::DeleteSystemTemporaryFiles));
    settings::LogFolder();
    textfiles::ApplyVerboseSwitch();

    if (textfiles::LogEnabled()) {
        log(QStringLiteral("START: ") + platform::ProgramFilePath());
        log(QStringLiteral("INIFIL: ") + settings::SettingsFileName());
        log(QStringLiteral("BRUKER: ") + settings::CurrentUserName());
        if (textfiles::VerboseLog())
            LogLogin();
    }
    return true;
}

bool StopSettingsUnit(QString* error) {
    return settings::SettingsShutdown(error, LogExitSummary);
}

void LogExitSummary() {
    // Without the verbose log the whole summary is dropped, the read-only warning included.
    if (!textfiles::VerboseLog())
        return;
    const QString name = settings::SettingsFileName();
    if (platform::IsReadOnly(name))
        log(QStringLiteral("ADVARSEL: ") + name +
            QStringLiteral(" er skrivebeskyttet og vil ikke bli lagret."));
    else
        log(QStringLiteral("Oppdaterer ") + name);
    // The totals are read after the line above has been logged, near the end of the run.
    log(QStringLiteral("AVSLUTTER PROGRAM. ") + QString::number(textfiles::ErrorCount()) +
        QStringLiteral(" feilmeldinger og ") + QString::number(textfiles::WarningCount()) +
        QStringLiteral(" advarsler"));
    if (textfiles::HintCount() > 0)
        log(QStringLiteral("Det ble gitt ") + QString::number(textfiles::HintCount()) +
            QStringLiteral(" hint i programmet"));
}

// StartSettingsUnit calls this only with the log on and verbose. The address override is handed to
// IpAddress, which supplies the text that is logged.
void LogLogin() {
    log(QStringLiteral("LOGIN: ") + settings::LogonName() + QStringLiteral("  node: ") +
        platform::MachineName() + QLatin1Char('.') + platform::NetworkDomain() +
        QStringLiteral(" IP:") + platform::IpAddress(settings::IpOverride()));
}

} // namespace runtime
