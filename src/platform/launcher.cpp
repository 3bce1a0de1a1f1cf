#include "launcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

namespace platform {

Seam<std::function<bool(const LaunchRequest&)>>& Launcher() {
    static Seam<std::function<bool(const LaunchRequest&)>> seam;
    return seam;
}

bool StartDetached(const LaunchRequest& request) {
    if (Launcher())
        return Launcher()(request);
    return QProcess::startDetached(request.program, request.arguments, request.workingFolder);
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
