#pragma once

#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

// The program log, kept in memory during the run and saved at its end, with the run's error,
// warning and hint counts.
namespace textfiles {

SAMFLYT_CORE_EXPORT int LogMessage(const QString& message);
void ClearLog();
QString GetLogFileName();
void LoadLog();
// False when the file was not replaced: read-only or unreadable (left alone on purpose), or a
// failed write, whose reason goes to *error. The program goes on regardless.
[[nodiscard]] SAMFLYT_CORE_EXPORT bool SaveLog(QString* error = nullptr);

const QStringList& LogLines();
SAMFLYT_CORE_EXPORT QString LogFileName();
bool LogEnabled();
void SetLogEnabled(bool on);
bool VerboseLog();
void SetVerboseLog(bool on);
bool LogWriteThrough();
void SetLogWriteThrough(bool on);
int ErrorCount();
int WarningCount();
int HintCount();

// Unit start and stop: empty log, file name fixed; at stop the log is saved whatever LogEnabled
// says. False when that save failed, with the message in *error.
void StartUnit();
[[nodiscard]] bool StopUnit(QString* error = nullptr);

} // namespace textfiles
