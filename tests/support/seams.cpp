#include "seams.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QEvent>

ScopedProgramPath::ScopedProgramPath(const QString& path) {
    platform::SetProgramFilePathForTesting(path);
}

ScopedProgramPath::~ScopedProgramPath() {
    platform::SetProgramFilePathForTesting(QString());
}

namespace {

// Sees the quit request as the application receives it.
class QuitWatch : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        seen = seen || event->type() == QEvent::Quit;
        return false;
    }
};

} // namespace

bool QuitRequested() {
    QuitWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    // Queued last, so it runs after everything already waiting; it ends a loop nothing ended.
    QMetaObject::invokeMethod(
        &watch,
        [&watch] {
            if (!watch.seen)
                QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.seen && code == 0;
}
