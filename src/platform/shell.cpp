#include "shell.h"

#include "platform/cursor.h"
#include "platform/fileio.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/names.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace platform {
namespace {

// The name after the last separator of either kind: "%SystemRoot%\explorer.exe" counts too.
QString fileNamePart(const QString& target) {
    const qsizetype cut = std::max(target.lastIndexOf(u'/'), target.lastIndexOf(u'\\'));
    return target.mid(cut + 1);
}

bool isViewer(const QString& target) {
    const QString name = fileNamePart(target);
    return name.compare(QLatin1String("notepad.exe"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("explorer.exe"), Qt::CaseInsensitive) == 0;
}

// A scheme needs two letters or more, so a drive letter is never taken for one.
bool isWebAddress(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// An absolute path never begins with "-", so no file name can pass for an option.
QString absolute(const QString& target) {
    return isWebAddress(target) ? target : AbsolutePath(target);
}

const QString kDesktopOpener = QStringLiteral("xdg-open");

// With ended, the opener's exit status is heard once it ends.
bool openWithDesktop(const QString& target, const std::function<void(int)>& ended = {}) {
    const LaunchRequest request{kDesktopOpener, {absolute(target)}, {}};
    return ended ? StartWatched(request, ended) : StartDetached(request);
}

// What the desktop's opener means by its exit status, for the user.
QString openerFailure(const QString& document, int status) {
    switch (status) {
    case 2:
        return QStringLiteral("Finner ikke ") + document +
               QStringLiteral(", så den kan ikke vises.");
    case 3:
        return QStringLiteral("Skrivebordet har ikke noe program som kan åpne ") + document + u'.';
    default:
        return QStringLiteral("Skrivebordet kunne ikke åpne ") + document + QStringLiteral(" (") +
               kDesktopOpener + QStringLiteral(" svarte ") + QString::number(status) +
               QStringLiteral(").");
    }
}

// What the desktop is handed: a viewer's file, or the target itself.
QString handedOver(const QString& target, const QString& parameters, ShellTarget kind) {
    if (isViewer(target))
        return parameters;
    return kind == ShellTarget::Program ? QString() : target;
}

// Why the desktop cannot open it, in the user's words; empty when nothing speaks against it.
// What stands in for the whole desktop (a test's recorder) is asked nothing.
QString problemWith(const QString& target, const QString& parameters, ShellTarget kind) {
    if (Shell())
        return {};
    if (kind == ShellTarget::Program && !isViewer(target) && !isWebAddress(target)) {
        if (!FileExists(target))
            return QStringLiteral("Finner ikke programmet ") + target + u'.';
        return {};
    }
    const QString document = handedOver(target, parameters, kind);
    if (document.isEmpty())
        return {};
    if (!isWebAddress(document) && KindOf(document) == EntryKind::None)
        return QStringLiteral("Finner ikke ") + document +
               QStringLiteral(", så den kan ikke vises.");
    // Where a test records the launches, no desktop program is asked for.
    if (!Launcher() && QStandardPaths::findExecutable(kDesktopOpener).isEmpty()) {
        return QStringLiteral("Skrivebordet har ikke noe program som kan åpne ") + document +
               QStringLiteral(" (") + kDesktopOpener + QStringLiteral(" mangler).");
    }
    return {};
}

} // namespace

Seam<std::function<void(const ShellRequest&)>>& Shell() {
    static Seam<std::function<void(const ShellRequest&)>> seam;
    return seam;
}

namespace {

bool execute(const QString& target, const QString& parameters, const QString& folder,
             ShellTarget kind, const std::function<void(int)>& ended) {
    if (Shell()) {
        Shell()(ShellRequest{target, parameters, folder, kind});
        return true;
    }
    if (target.isEmpty())
        return true;
    if (isViewer(target)) {
        // The viewer itself is no file here: with nothing to show there is nothing to open.
        return parameters.isEmpty() || openWithDesktop(parameters, ended);
    }
    if (kind == ShellTarget::Program && !isWebAddress(target)) {
        QStringList arguments;
        if (!parameters.isEmpty())
            arguments.append(parameters); // one argument: nothing may split or interpret it
        return StartDetached({AbsolutePath(target), arguments, folder});
    }
    return openWithDesktop(target, ended);
}

} // namespace

bool ShellExecute(const QString& target, const QString& parameters, const QString& folder,
                  ShellTarget kind) {
    return execute(target, parameters, folder, kind, {});
}

void ShellOpen(const QString& target, const QString& parameters, const QString& folder,
               ShellTarget kind) {
    ShowBusyCursor();
    // Nothing is reported: a failed start is ignored.
    static_cast<void>(ShellExecute(target, parameters, folder, kind));
    ShowDefaultCursor();
}

bool OpenForUser(const QString& target, const QString& parameters, const QString& folder,
                 ShellTarget kind) {
    if (target.isEmpty() ||
        (kind == ShellTarget::Document && handedOver(target, parameters, kind).isEmpty())) {
        ShellOpen(target, parameters, folder, kind); // nothing to open, nothing to say
        return false;
    }
    if (const QString problem = problemWith(target, parameters, kind); !problem.isEmpty()) {
        ShowMessage(problem);
        return false;
    }
    const QString what = handedOver(target, parameters, kind);
    // The opener may find no program for the file only after it has started: heard later.
    const auto ended = [what](int status) {
        if (status != 0)
            ShowMessage(openerFailure(what, status));
    };
    ShowBusyCursor();
    const bool started = execute(target, parameters, folder, kind, ended);
    ShowDefaultCursor();
    if (!started) {
        ShowMessage(QStringLiteral("Skrivebordet kunne ikke åpne ") +
                    (what.isEmpty() ? target : what) + u'.');
    }
    return started;
}

} // namespace platform
