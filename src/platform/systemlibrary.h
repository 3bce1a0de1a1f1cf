#pragma once

#include "platform/result.h"

// A library of the system loaded by its name only when a run needs it, so that a run which never
// needs it does not pay for mapping and relocating it (and what it drags in) at start.
namespace platform {

// The loaded library (it stays loaded), or ELIBACC with the loader's reason as the path. Its
// functions are found with ModuleFile::symbol.
Result<void*> LoadSystemLibrary(const char* soname);

} // namespace platform
