#pragma once

#include "samflyt/core_export.h"

// Hand-over to the family's updater, and the program's shortcut on the desktop.
namespace runtime {

// Starts "oppdater.exe" from the "bin" folder, or else from the program's own folder, with the
// program's path as its one argument, and asks this program to end.
SAMFLYT_CORE_EXPORT void StartUpdater();

// Writes "<program file name>.URL" in the desktop folder, key by key, each written through.
SAMFLYT_CORE_EXPORT void CreateDesktopShortcut();

} // namespace runtime
