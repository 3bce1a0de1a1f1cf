#pragma once

#include "merge/mergeengine.h"
#include "runtime/startoptions.h"
#include "samflyt/core_export.h"

namespace runtime {

// The merge the start-up options ask for, of the files given (the main form's boxes may hold
// others than the switches named): the first object or every object, those chosen, strictly or
// not. The one place a front end starts a merge. True when it ran to its end.
SAMFLYT_CORE_EXPORT bool RunMerge(merge::MergeEngine& engine, const StartOptions& options,
                                  const merge::MergeFiles& files);

} // namespace runtime
