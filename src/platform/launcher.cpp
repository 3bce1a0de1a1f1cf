#include "launcher.h"

// Not written yet.
namespace platform {
bool StartDetached(const LaunchRequest&) { return false; }
Launcher SetLauncher(Launcher) { return {}; }
void RequestQuit() {}
} // namespace platform
