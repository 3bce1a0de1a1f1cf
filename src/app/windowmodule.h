#pragma once

#include "runtime/startoptions.h"

namespace app {

// Loads the window module (Qt Widgets and everything the forms need) and runs the program with
// its windows. A module that is missing, no regular file, cut, damaged or not the one this program
// was built with gives a message on standard error and the exit status 2, never a crash or a wait.
int RunWindowModule(int argc, char** argv, const runtime::StartOptions& options);

} // namespace app
