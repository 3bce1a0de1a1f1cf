#pragma once

#include "runtime/startoptions.h"
#include "samflyt/core_export.h"

namespace runtime {

// A batch merge without a display: the same unit start, switches, merge run and unit stop as the
// windowed program, no widgets; message boxes go to standard error. Returns the exit status:
// 0 when the merge ran to its end, 1 when it failed, 3 when the settings file could not be read.
SAMFLYT_CORE_EXPORT int RunHeadlessBatch(const StartOptions& options);

} // namespace runtime
