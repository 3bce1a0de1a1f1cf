#pragma once

#include <QString>
#include <QStringList>

// The program's own switches: "-m" template, "-d" data file, "-r" result file, "-b" batch mode.
// Every argument is compared exactly, from the program path on; the argument after a switch is
// examined as well, a switch without a following argument gives an empty name, the last one wins.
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

struct MergeSwitches {
    QString flettemal;
    QString fletteData;
    QString resultatfil;
    bool batmode = false;

    MergeFiles files() const { return {flettemal, fletteData, resultatfil}; }
};

MergeSwitches ScanMergeSwitches(const QStringList& arguments);

} // namespace merge
