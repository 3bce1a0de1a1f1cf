#pragma once

#include <QString>
#include <QStringList>

// The settings unit's start-up sequence, which begins the run, and its exit summary, which ends
// it.
namespace runtime {

struct RuntimeSwitches {
    bool debug = false;   // "--debug"
    bool install = false; // "-install"
    QString ip;           // "-ip" value
    bool hasIp = false;
    QString user; // "--user" value
    bool hasUser = false;
};

RuntimeSwitches ScanRuntimeSwitches(const QStringList& arguments);

// The whole start-up sequence. False when the settings file could not be read (*error says why).
bool StartSettingsUnit(QString* error = nullptr);
// Writes the settings back and logs the exit summary; false when the settings could not be
// written.
bool StopSettingsUnit(QString* error = nullptr);

void LogExitSummary();
// The "LOGIN: " line: who runs the program, on which machine, at which address.
void LogLogin();

} // namespace runtime
