#include "app/windowmodule.h"

#include "app/moduledigest.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/modulefile.h"
#include "platform/platform.h"
#include "samflyt/version.h"
#include "ui/windowinterface.h"

#include <QDir>
#include <QFileInfo>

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

int cannotLoad(const QString& why) {
    return fail(QStringLiteral("kan ikke laste vindusmodulen: ") + why);
}

int notOurs(const QString& path) {
    return fail(QStringLiteral("vindusmodulen ") + path +
                QStringLiteral(" er skadet eller hører til en annen utgave av programmet"));
}

// Why a module was refused before the loader saw it; empty when it was not.
QString refusal(const QString& path, const platform::ModuleDigest& digest) {
    switch (digest.fault) {
    case platform::ModuleFault::None:
        return {};
    case platform::ModuleFault::Unreadable:
        return path + QStringLiteral(": ") + platform::ErrorText(digest.err);
    case platform::ModuleFault::NotAFile:
        return path + QStringLiteral(" er ikke en vanlig fil");
    case platform::ModuleFault::NotElf:
        return path + QStringLiteral(" er ikke et bibliotek for dette systemet");
    case platform::ModuleFault::Incomplete:
        return path + QStringLiteral(" er ufullstendig");
    }
    return path;
}

} // namespace

int RunWindowModule(int argc, char** argv, const runtime::StartOptions& options) {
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
    // Only the module this program was built with is handed to the loader: a cut or damaged file
    // would crash it, and the loader trusts every byte.
    platform::ModuleFile file = platform::ModuleFile::open(path);
    const platform::ModuleDigest digest = file.digest();
    if (const QString why = refusal(path, digest); !why.isEmpty())
        return cannotLoad(why);
    if (digest.sha256.toHex() != QByteArray(kWindowModuleDigest))
        return notOurs(path);
    QString error;
    void* module = file.load(&error);
    if (!module)
        return cannotLoad(error);
    const auto interface = reinterpret_cast<SamflytWindowInterfaceFunction>(
        platform::ModuleFile::symbol(module, kWindowInterfaceSymbol));
    const auto run = reinterpret_cast<SamflytWindowMainFunction>(
        platform::ModuleFile::symbol(module, kWindowMainSymbol));
    if (!interface || !run ||
        QLatin1String(interface()) != QLatin1String(samflyt::kWindowModuleInterface))
        return notOurs(path);
    return run(argc, argv, &options);
}

} // namespace app
