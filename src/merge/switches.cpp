/*
 * One walk over the arguments fills the switches, each taking the argument after it; a switch
 * given twice keeps the last value.
 */
#include "switches.h"

namespace merge {

MergeSwitches ScanMergeSwitches(const QStringList& arguments) {
    MergeSwitches found;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // value() gives empty text past the end of the list.
        const QString next = arguments.value(i + 1);
        if (arg == QLatin1String("-m"))
            found.flettemal = next;
        else if (arg == QLatin1String("-d"))
            found.fletteData = next;
        else if (arg == QLatin1String("-r"))
            found.resultatfil = next;
        else if (arg == QLatin1String("-b"))
            found.batmode = true;
    }
    return found;
}

} // namespace merge
