#pragma once

namespace app {

// Loads the window module (Qt Widgets and everything the forms need) and runs the program with
// its windows. A module that is missing, cannot be loaded or was built for another program gives
// a message on standard error and the exit status 2.
int RunWindowModule(int argc, char** argv, bool batch);

} // namespace app
