#pragma once

#include "platform/launcher.h"

#include <QString>

// The process-wide seams, put back whatever way a test ends.

// Records what would have been started; nothing real ever runs.
class ScopedLauncher {
public:
    explicit ScopedLauncher(platform::Launcher launcher)
        : previous_(platform::SetLauncher(std::move(launcher))) {}
    ~ScopedLauncher() { platform::SetLauncher(std::move(previous_)); }
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;

private:
    platform::Launcher previous_;
};

class ScopedProgramPath {
public:
    explicit ScopedProgramPath(const QString& path);
    ~ScopedProgramPath();
    ScopedProgramPath(const ScopedProgramPath&) = delete;
    ScopedProgramPath& operator=(const ScopedProgramPath&) = delete;
};

// Runs the events queued so far; true when one of them ended the event loop as a quit request.
bool QuitRequested();
