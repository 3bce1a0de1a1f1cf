#include "desktopshell.h"

namespace platform {
namespace {

// No Linux desktop has the Windows taskbar ("Shell_TrayWnd") or the program manager's icon
// window, and no screen-saver switch for the system keys: every window is not found, and a
// window that is not found is left alone.
class LinuxDesktopShell : public DesktopShell {
public:
    void SetSystemKeysDisabled(bool) override {}
    void SetTaskbarEnabled(bool) override {}
    void SetStartButtonEnabled(bool) override {}
    void SetTaskbarToolbarVisible(bool) override {}
    void SetTaskbarVisible(bool) override {}
    void SetDesktopIconsVisible(bool) override {}
};

DesktopShell& shell() {
    return *InstalledDesktopShell().get();
}

} // namespace

Seam<std::shared_ptr<DesktopShell>>& InstalledDesktopShell() {
    static Seam<std::shared_ptr<DesktopShell>> seam(std::make_shared<LinuxDesktopShell>());
    return seam;
}

void SetSystemKeysDisabled(bool disabled) {
    shell().SetSystemKeysDisabled(disabled);
}
void SetTaskbarEnabled(bool enabled) {
    shell().SetTaskbarEnabled(enabled);
}
void SetStartButtonEnabled(bool enabled) {
    shell().SetStartButtonEnabled(enabled);
}
void SetTaskbarToolbarVisible(bool visible) {
    shell().SetTaskbarToolbarVisible(visible);
}
void SetTaskbarVisible(bool visible) {
    shell().SetTaskbarVisible(visible);
}
void SetDesktopIconsVisible(bool visible) {
    shell().SetDesktopIconsVisible(visible);
}

} // namespace platform
