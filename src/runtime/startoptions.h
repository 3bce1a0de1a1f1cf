#pragma once

#include "merge/switches.h"
#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

// The command line, read once when the program starts and handed down from there: nothing below
// the program's entry reads the arguments again.
namespace runtime {

// The switches every program of the family understands. Each argument from the first after the
// program path is examined, also one that is the value of the switch before it; the last one wins.
struct RuntimeSwitches {
    bool debug = false;   // "--debug"
    bool install = false; // "-install"
    QString ip;           // "-ip" value
    bool hasIp = false;
    QString user; // "--user" value
    bool hasUser = false;
};

RuntimeSwitches ScanRuntimeSwitches(const QStringList& arguments);

struct StartOptions {
    merge::MergeSwitches merge; // the program's own: "-m", "-d", "-r", "-b"
    RuntimeSwitches family;     // the family's: "--debug", "-install", "-ip", "--user"
    // "--alle": every object of the data file, each into a result of its own. The program's own
    // switch, found as the family's are: exactly so, anywhere after the program path, also as the
    // value of the switch before it.
    bool alle = false;
    // "--objekt", "--ark", "--skilletegn": how a delimited text file or a spreadsheet is read.
    // Found as "--user" is: from the first argument after the program path, the next argument is
    // the value, the last one wins.
    merge::DataOptions data;
};

// Both scans over the same arguments, the program path first, each by its own rules.
SAMFLYT_CORE_EXPORT StartOptions ScanStartOptions(const QStringList& arguments);

} // namespace runtime
