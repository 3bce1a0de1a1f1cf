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
    // Queued: quit() does nothing until the event loop runs, and the current command must finish.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace platform
