#pragma once

#include "samflyt/core_export.h"

#include <QString>

// The run over every object of the data file, asked for with the switch "--alle".
namespace merge {

// The result of object number k of count: "-k" before the name's extension (from its last dot,
// when that is not the name's first character), k with zeros in front to as many digits as count
// has: brev.fletteresultat, 7 of 250, gives brev-007.fletteresultat; a name without an extension
// gets the number at its end.
QString NumberedName(const QString& resultName, qint64 k, qint64 count);

// What a window follows of a run over every object. No widget here: the window answers.
class EveryObjectProgress {
public:
    virtual ~EveryObjectProgress() = default;
    // Result k of total is written. False stops the run after it; what was written stays.
    virtual bool written(qint64 k, qint64 total) = 0;
};

// How a run over every object ended, for a window's summary.
struct EveryObjectOutcome {
    qint64 written = 0;
    qint64 total = 0;           // the objects counted; 0 when the run stopped before counting
    bool stoppedByUser = false; // written() said stop
    QString firstResult;        // the names of the first and the last result written
    QString lastResult;
};

// "1 resultatfil", "12 resultatfiler": the noun follows the number.
SAMFLYT_CORE_EXPORT QString ResultFiles(qint64 n);

} // namespace merge
