#include "seams.h"

#include "platform/platform.h"

#include <QCoreApplication>

ScopedProgramPath::ScopedProgramPath(const QString& path) {
    platform::SetProgramFilePathForTesting(path);
}

ScopedProgramPath::~ScopedProgramPath() {
    platform::SetProgramFilePathForTesting(QString());
}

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
