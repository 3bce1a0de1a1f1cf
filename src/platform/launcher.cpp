#include "launcher.h"

#include "platform/names.h"
#include "platform/spawn.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace platform {

Seam<std::function<bool(const LaunchRequest&)>>& Launcher() {
    static Seam<std::function<bool(const LaunchRequest&)>> seam;
    return seam;
}

bool StartDetached(const LaunchRequest& request) {
    if (Launcher())
        return Launcher()(request);
    // Each name goes over as the bytes it stands for; QProcess would re-encode it as text.
    QList<QByteArray> arguments;
    for (const QString& argument : request.arguments)
        arguments.append(EncodeName(argument));
    return SpawnDetached(EncodeName(request.program), arguments,
                         EncodeName(request.workingFolder)) == 0;
}

bool StartWatched(const LaunchRequest& request, std::function<void(int status)> ended) {
    if (Launcher() || !QCoreApplication::instance())
        return StartDetached(request);
    QList<QByteArray> arguments;
    for (const QString& argument : request.arguments)
        arguments.append(EncodeName(argument));
    int statusFd = -1;
    if (SpawnWatched(EncodeName(request.program), arguments, EncodeName(request.workingFolder),
                     &statusFd) != 0)
        return false;
    auto* notifier =
        new QSocketNotifier(statusFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, statusFd, ended = std::move(ended)] {
                         int status = 0;
                         ssize_t n;
                         do {
                             n = ::read(statusFd, &status, sizeof status);
                         } while (n < 0 && errno == EINTR);
                         notifier->setEnabled(false);
                         ::close(statusFd);
                         notifier->deleteLater();
                         if (n == ssize_t(sizeof status) && ended)
                             ended(status);
                     });
    return true;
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
