#include "sharedunits.h"

#include "runtime/startup.h"
#include "sysinfo/programname.h"
#include "textfiles/programlog.h"
#include "xmlreader/linereader.h"

namespace runtime {

bool StartSharedUnits(const StartOptions& options, QString* error) {
    // The common helpers keep no state: nothing to start.
    textfiles::StartUnit();
    if (!StartSettingsUnit(options.family, error)) {
        // Start-up failed already; the log is saved as well as it can be, and that failure is
        // the start's.
        static_cast<void>(textfiles::StopUnit());
        return false;
    }
    // Named once the log is there; the run goes on as if they had not been given.
    for (const QString& line : UnknownSwitchLines(options))
        textfiles::LogMessage(line);
    xmlreader::StartUnit();
    return true;
}

bool StopSharedUnits(QStringList* failures) {
    sysinfo::SetProgramName(QString());
    xmlreader::StopUnit();
    QString settings;
    QString log;
    const bool settingsWritten = StopSettingsUnit(&settings);
    // With logging off the run added nothing to the log: failing to save it loses nothing.
    const bool logging = textfiles::LogEnabled();
    const bool logWritten =
        textfiles::StopUnit(&log) || !logging; // saves the log file, last of all
    if (!logging)
        log.clear();
    if (failures) {
        for (const QString& failure : {settings, log}) {
            if (!failure.isEmpty())
                failures->append(failure);
        }
    }
    return settingsWritten && logWritten;
}

} // namespace runtime
