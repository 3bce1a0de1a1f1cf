#include "seams.h"

#include <QCoreApplication>

LaunchRecorder::LaunchRecorder()
    : scoped_(platform::Launcher().replace([this](const platform::LaunchRequest& request) {
          requests.push_back(request);
          if (onLaunch)
              onLaunch(request);
          return answer;
      })) {}

platform::LaunchRequest DesktopOpen(const QString& target) {
    return {QStringLiteral("xdg-open"), {target}, {}};
}

ShellRecorder::ShellRecorder()
    : scoped_(platform::Shell().replace([this](const platform::ShellRequest& request) {
          requests.push_back(request);
          if (onRequest)
              onRequest(request);
      })) {}

namespace platform {
void PrintTo(const ShellRequest& request, std::ostream* os) {
    *os << '"' << request.target.toStdString() << "\" \"" << request.parameters.toStdString()
        << "\" \"" << request.folder.toStdString() << '"'
        << (request.kind == ShellTarget::Program ? " program" : "");
}

void PrintTo(const LaunchRequest& request, std::ostream* os) {
    *os << request.program.toStdString() << " {";
    for (const QString& argument : request.arguments)
        *os << " \"" << argument.toStdString() << '"';
    *os << " } in \"" << request.workingFolder.toStdString() << '"';
}
} // namespace platform

bool QuitRequested() {
    // Two hops: a quit request already waiting ends the loop in the first round of events, and
    // the second hop, queued during that round, is then dropped with `watch`. Without a request
    // the second hop ends the loop itself.
    QObject watch;
    bool requested = true;
    QMetaObject::invokeMethod(
        &watch,
        [&] {
            QMetaObject::invokeMethod(
                &watch,
                [&] {
                    requested = false;
                    QCoreApplication::exit(1);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return QCoreApplication::exec() == 0 && requested;
}
