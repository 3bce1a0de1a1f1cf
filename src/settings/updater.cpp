#include "updater.h"

// Not written yet.
namespace kt_reg {
void StartUpdater() {}
void CreateDesktopShortcut() {}
} // namespace kt_reg
