#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

#include <functional>

// Starting other programs. Never through a shell: the program and each argument are handed over
// as they are, so no character in a name can change what runs.
namespace platform {

struct LaunchRequest {
    QString program;
    QStringList arguments;
    QString workingFolder; // empty: the current folder
    bool operator==(const LaunchRequest&) const = default;
};

// Starts the program detached from this one; true when it started.
bool StartDetached(const LaunchRequest& request);

// The same, and ended hears the program's exit status once it ends, from the event loop; not at
// all when this program ends first. Where tests record the starts, it is never called.
bool StartWatched(const LaunchRequest& request, std::function<void(int status)> ended);

// What starts programs; tests record the requests instead of starting anything. Empty: the
// system's own.
Seam<std::function<bool(const LaunchRequest&)>>& Launcher();

// Asks the application to end once the current event has been handled.
SAMFLYT_CORE_EXPORT void RequestQuit();

} // namespace platform
