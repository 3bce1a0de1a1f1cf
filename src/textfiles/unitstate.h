#pragma once

#include "textfiles/programlog.h"

#include <QString>
#include <QStringList>

#include <limits>

// State shared by the two halves of the unit (text files and log); private to it.
namespace textfiles::detail {

struct State {
    QStringList logLines;
    QString logFileName;
    // This run's lines; the first savedLines of them are in the file already, the rest are
    // appended to whatever the file holds when it is saved.
    qsizetype savedLines = 0;
    bool cleared = false;          // ClearLog's content has yet to replace the file
    bool unlockedReported = false; // a save without the lock is logged once
    bool refusalReported = false;  // so is a place the rule of platform/trust.h refuses
    bool logUnreadable = false;    // the file could not be read at the start
    LogSwitches switches;          // as the settings give them
    bool logEnabled = false;
    bool verboseLog = false;
    bool logWriteThrough = false;
    int errorCount = 0;
    int warningCount = 0;
    int hintCount = 0;
    int lastIOResult = 0;
};

State& state();

// One more for a level counter, which stays at the largest value its 32 bits hold rather than
// turning negative: a merge audit may log more hints than that.
inline void countOne(int& counter) {
    if (counter < std::numeric_limits<int>::max())
        ++counter;
}

} // namespace textfiles::detail
