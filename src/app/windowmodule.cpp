#include "app/windowmodule.h"

#include "platform/messages.h"
#include "platform/platform.h"
#include "samflyt/version.h"
#include "ui/windowmain.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace app {
namespace {

constexpr char kModuleFile[] = "samflyt-window.so";

// Beside the program in the build tree; in the private library folder of an installed tree.
QStringList candidates() {
    const QString folder = QFileInfo(platform::ProgramFilePath()).path();
    return {folder + u'/' + QLatin1String(kModuleFile),
            QDir::cleanPath(folder + u'/' + QLatin1String(SAMFLYT_MODULE_FOLDER) + u'/' +
                            QLatin1String(kModuleFile))};
}

int fail(const QString& text) {
    platform::WriteError(QStringLiteral("samflyt: ") + text);
    return 2;
}

} // namespace

int RunWindowModule(int argc, char** argv, bool batch) {
    QString path;
    for (const QString& candidate : candidates()) {
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return fail(QStringLiteral("finner ikke vindusmodulen (") +
                    candidates().join(QStringLiteral(", ")) + QStringLiteral(")"));
    // The module stays loaded until the process ends: its code runs to the very end.
    QLibrary module(path);
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load())
        return fail(QStringLiteral("kan ikke laste vindusmodulen: ") + module.errorString());
    const auto interface =
        reinterpret_cast<SamflytWindowInterfaceFunction>(module.resolve(kWindowInterfaceSymbol));
    const auto run = reinterpret_cast<SamflytWindowMainFunction>(module.resolve(kWindowMainSymbol));
    const QLatin1String expected(samflyt::kWindowModuleInterface);
    if (!interface || !run || QLatin1String(interface()) != expected)
        return fail(QStringLiteral("vindusmodulen ") + path +
                    QStringLiteral(" hører til en annen utgave av programmet (venter ") + expected +
                    u')');
    return run(argc, argv, batch);
}

} // namespace app
