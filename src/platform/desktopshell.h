#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <memory>

// The desktop shell's taskbar, start button, tray toolbar and desktop icons, and the system keys,
// switched directly by the system information dialog. Each call finds its window afresh; a
// window that is not there is left alone, and nothing is reported. The Linux shell has no
// taskbar window of that kind, so there every call does nothing.
namespace platform {

class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    virtual void SetSystemKeysDisabled(bool disabled) = 0;
    virtual void SetTaskbarEnabled(bool enabled) = 0;
    virtual void SetStartButtonEnabled(bool enabled) = 0;
    virtual void SetTaskbarToolbarVisible(bool visible) = 0;
    virtual void SetTaskbarVisible(bool visible) = 0; // shown again without taking the focus
    virtual void SetDesktopIconsVisible(bool visible) = 0;
};

// The shell the calls below go to: the machine's own unless a test has put another in place.
Seam<std::shared_ptr<DesktopShell>>& InstalledDesktopShell();

SAMFLYT_CORE_EXPORT void SetSystemKeysDisabled(bool disabled);
SAMFLYT_CORE_EXPORT void SetTaskbarEnabled(bool enabled);
SAMFLYT_CORE_EXPORT void SetStartButtonEnabled(bool enabled);
SAMFLYT_CORE_EXPORT void SetTaskbarToolbarVisible(bool visible);
SAMFLYT_CORE_EXPORT void SetTaskbarVisible(bool visible);
SAMFLYT_CORE_EXPORT void SetDesktopIconsVisible(bool visible);

} // namespace platform
