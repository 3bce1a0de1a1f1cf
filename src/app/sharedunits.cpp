#include "sharedunits.h"

#include "merge/mergeengine.h"
#include "settings/startup.h"
#include "textfiles/textfil.h"
#include "xmlreader/xmldata.h"

bool StartSharedUnits(QString* error) {
    // The common helpers keep no state: nothing to start.
    textfil::StartUnit();
    if (!kt_reg::StartUnit(error)) {
        textfil::StopUnit();
        return false;
    }
    xmldata::StartUnit();
    return true;
}

void StopSharedUnits() {
    SetProgramName(QString());
    xmldata::StopUnit();
    kt_reg::StopUnit();
    textfil::StopUnit(); // saves the log file, last of all
}
