#include "mergerun.h"

#include "settings/group.h"
#include "settings/keys.h"

namespace runtime {

bool RunMerge(merge::MergeEngine& engine, const StartOptions& options,
              const merge::MergeFiles& files) {
    merge::MergeFiles run = files;
    run.data = options.data;
    merge::RunChoice choice = options.choice;
    // Read at each run, as the main form merges again and again.
    choice.streng =
        choice.streng ||
        settings::Group::of(settings::section::Standard).readBool(settings::key::StrictTokens);
    return engine.run(run, choice);
}

} // namespace runtime
