#include "launcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include <utility>

namespace platform {
namespace {

Launcher& installed() {
    static Launcher launcher;
    return launcher;
}

} // namespace

bool StartDetached(const LaunchRequest& request) {
    if (installed())
        return installed()(request);
    return QProcess::startDetached(request.program, request.arguments, request.workingFolder);
}

Launcher SetLauncher(Launcher launcher) {
    Launcher previous = std::move(installed());
    installed() = std::move(launcher);
    return previous;
}

void RequestQuit() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued: the current command must finish, and nothing ends a loop that is not running yet.
    // exit(), not quit(): Qt's quit() first closes every window, and a window's close handler
    // stores its placement, which ending the program must not do.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace platform
