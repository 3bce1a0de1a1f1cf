#pragma once

#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

// The program log: this run's lines, kept in memory and appended to the log file when it is
// saved (at the end of the run, and before the system information dialog opens the file), with
// the run's error, warning and hint counts. The earlier runs' lines are never read.
namespace textfiles {

// The options that steer the log, read from the settings once at start-up and handed to the log,
// which holds them for the run: the rest of the program asks the log.
struct LogSwitches {
    bool toFile = false;           // "LogToFile": lines are recorded only while it is on
    bool verbose = false;          // "VerboseLogging": the extra lines, with toFile
    bool clearOnStartup = false;   // "ClearLogFileOnStartup": the file is emptied at start
    bool unresolvedTokens = false; // "LogUnresolvedTokens": each merge is audited
};

SAMFLYT_CORE_EXPORT int LogMessage(const QString& message);
void ClearLog();
QString GetLogFileName();
// Finds out whether the log file can be read; if not, says so in the log, and the file is left
// alone unless it can be read by the time it is saved. Reads none of its lines.
void LoadLog();
// Appends the lines logged since the last save. False when the file was not written: read-only
// or unreadable (left alone on purpose), or a failed write, whose reason goes to *error and
// which leaves the file as it was. The program goes on regardless.
[[nodiscard]] SAMFLYT_CORE_EXPORT bool SaveLog(QString* error = nullptr);

const QStringList& LogLines(); // this run's
SAMFLYT_CORE_EXPORT QString LogFileName();
bool LogEnabled();
void SetLogEnabled(bool on);
bool VerboseLog();
void SetVerboseLog(bool on);
bool LogWriteThrough();
void SetLogWriteThrough(bool on);
// Logging proper begins: the switches are taken, LogEnabled follows toFile, the file is emptied
// when clearOnStartup asks (ClearLog), and whether it can be read is found out (LoadLog).
// VerboseLog is left as it is until ApplyVerboseSwitch, later in the start-up.
void StartLogging(const LogSwitches& switches);
// Unless something set VerboseLog already, it follows the verbose switch while the log records.
void ApplyVerboseSwitch();
// The switches the log was given; all off before StartLogging.
const LogSwitches& GetLogSwitches();
// Takes the switches and nothing more: LogEnabled and VerboseLog stay as they are.
void SetLogSwitches(const LogSwitches& switches);
int ErrorCount();
int WarningCount();
int HintCount();

// Unit start and stop: empty log, file name fixed; at stop the log is saved whatever LogEnabled
// says. False when that save failed, with the message in *error.
void StartUnit();
[[nodiscard]] bool StopUnit(QString* error = nullptr);

} // namespace textfiles
