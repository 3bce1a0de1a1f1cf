#pragma once

#include "platform/launcher.h"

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

namespace platform {
void PrintTo(const LaunchRequest& request, std::ostream* os);
}

// Runs the events queued so far; true when one of them ended the event loop as a quit request.
bool QuitRequested();
