#include "sharedunits.h"

#include "merge/mergeengine.h"
#include "textfiles/textfil.h"
#include "xmlreader/xmldata.h"

void StartSharedUnits() {
    // The common helpers keep no state: nothing to start.
    textfil::StartUnit();
    xmldata::StartUnit();
}

void StopSharedUnits() {
    SetProgramName(QString());
    xmldata::StopUnit();
    textfil::StopUnit(); // saves the log file, last of all
}
