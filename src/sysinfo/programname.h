#pragma once

#include "samflyt/core_export.h"

#include <QString>

// The program's product name: set when the main form is created, shown as the title of the
// system information dialog, emptied when the program ends.
namespace sysinfo {

QString ProgramName();
SAMFLYT_CORE_EXPORT void SetProgramName(const QString& name);

} // namespace sysinfo
