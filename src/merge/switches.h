#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line says about a merge; runtime/startoptions.h reads it.
namespace merge {

// How a delimited text file or a spreadsheet is read; the XML data file ignores them. Empty: not
// given.
struct DataOptions {
    QString objectName; // "--objekt NAVN": the object of the tokens, for the file's own name
    QString sheet;      // "--ark NAVN": a sheet other than the first
    QString separator;  // "--skilletegn TEGN": one character or the word "tab"
};

// The three files of a run, named as the main form's boxes eFlettemal, eFletteData and
// eResultatfil hold them: taken once where the run starts and handed down from there.
struct MergeFiles {
    QString flettemal;
    QString fletteData;
    QString resultatfil;
    DataOptions data = {}; // how the data file is read when it is no XML data file
};

// Which objects a run merges, and how strictly. Empty or false: as the run always was.
struct RunChoice {
    bool alle = false;             // "--alle": every object, each into a result of its own
    std::optional<QString> utvalg; // "--utvalg LISTE": the objects by number, "2-5,9"
    QStringList hvor;              // "--hvor TAG=VERDI", each given: the objects whose TAG is VERDI
    bool streng = false;           // "--streng": no result that still holds a token of the object

    bool chooses() const { return utvalg.has_value() || !hvor.isEmpty(); }
};

// The program's own switches: "-m" template, "-d" data file, "-r" result file, "-b" batch mode.
struct MergeSwitches {
    QString flettemal;
    QString fletteData;
    QString resultatfil;
    bool batmode = false;

    MergeFiles files() const { return {flettemal, fletteData, resultatfil}; }
};

} // namespace merge
