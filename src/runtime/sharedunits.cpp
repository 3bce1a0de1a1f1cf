#include "sharedunits.h"

#include "settings/startup.h"
#include "sysinfo/programname.h"
#include "textfiles/textfil.h"
#include "xmlreader/xmldata.h"

namespace runtime {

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
    sysinfo::SetProgramName(QString());
    xmldata::StopUnit();
    kt_reg::StopUnit();
    textfil::StopUnit(); // saves the log file, last of all
}

} // namespace runtime
