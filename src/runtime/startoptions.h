#pragma once

#include "merge/switches.h"
#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

#include <span>

// The command line, read once when the program starts and handed down from there: nothing below
// the program's entry reads the arguments again.
namespace runtime {

// The switches every program of the family understands.
struct RuntimeSwitches {
    bool debug = false;   // "--debug"
    bool install = false; // "-install"
    QString ip;           // "-ip" value
    bool hasIp = false;
    QString user; // "--user" value
    bool hasUser = false;
};

struct StartOptions {
    merge::MergeSwitches merge; // the program's own: "-m", "-d", "-r", "-b"
    RuntimeSwitches family;     // the family's: "--debug", "-install", "-ip", "--user"
    // "--alle", "--utvalg", "--hvor", "--streng": which objects a run merges, and how strictly.
    merge::RunChoice choice;
    // "--objekt", "--ark", "--skilletegn": how a delimited text file or a spreadsheet is read.
    merge::DataOptions data;
    // Arguments that look like switches and are none of the table's, in their order; the
    // family's programs pass switches meant for each other, so they only get named.
    QStringList unknown;
};

// One switch of the command line. Every switch is compared exactly, letter case included, with
// the whole argument, from the argument at `from` on (0 is the program path). A switch that takes
// a value takes the next argument, or empty text when there is none; that argument is examined
// as a switch in its own turn. The last occurrence wins, except where `apply` collects.
struct SwitchEntry {
    const char* name;
    const char* value; // the value's name in the help; nullptr when the switch takes none
    int from;
    void (*apply)(StartOptions& options, const QString& value);
    const char* help; // the help text, lines split by '\n'; nullptr: accepted and not shown
};

SAMFLYT_CORE_EXPORT std::span<const SwitchEntry> Switches();

// Every switch of the table over the same arguments, the program path first.
SAMFLYT_CORE_EXPORT StartOptions ScanStartOptions(const QStringList& arguments);

// The switches' part of --help: one entry per switch that is shown, its help beside it.
SAMFLYT_CORE_EXPORT QString SwitchHelp();

// "ukjent valg «X» blir ikke brukt" for each unknown switch.
SAMFLYT_CORE_EXPORT QStringList UnknownSwitchLines(const StartOptions& options);

} // namespace runtime
