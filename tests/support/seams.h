#pragma once

#include "platform/launcher.h"
#include "platform/shell.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

// Records every program the code under test would start; nothing real ever runs. Each start
// answers `answer` (true: it started). onLaunch, when set, sees each request as it comes.
class LaunchRecorder {
public:
    LaunchRecorder();

    std::vector<platform::LaunchRequest> requests;
    bool answer = true;
    std::function<void(const platform::LaunchRequest&)> onLaunch;

private:
    platform::Seam<std::function<bool(const platform::LaunchRequest&)>>::Scoped scoped_;
};

// The desktop's own opener handed one file, folder or address.
platform::LaunchRequest DesktopOpen(const QString& target);

// Records every hand-over to the desktop as the caller asked for it (target, parameters, folder,
// kind); nothing is opened. onRequest, when set, sees each request as it comes.
class ShellRecorder {
public:
    ShellRecorder();

    std::vector<platform::ShellRequest> requests;
    std::function<void(const platform::ShellRequest&)> onRequest;

private:
    platform::Seam<std::function<void(const platform::ShellRequest&)>>::Scoped scoped_;
};

namespace platform {
void PrintTo(const LaunchRequest& request, std::ostream* os);
void PrintTo(const ShellRequest& request, std::ostream* os);
} // namespace platform

// Runs the events queued so far; true when one of them ended the event loop as a quit request.
bool QuitRequested();
