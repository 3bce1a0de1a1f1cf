#pragma once

#include <QString>
#include <QStringList>

// The settings unit's start-up sequence and its exit summary.
namespace kt_reg {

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
bool StartUnit(QString* error = nullptr);
bool StopUnit(QString* error = nullptr); // false when the settings could not be written

void LogExitSummary();

} // namespace kt_reg
