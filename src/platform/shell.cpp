#include "shell.h"

#include "platform/cursor.h"
#include "platform/launcher.h"
#include "platform/names.h"

#include <QRegularExpression>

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

void openWithDesktop(const QString& target) {
    StartDetached({QStringLiteral("xdg-open"), {absolute(target)}, {}});
}

} // namespace

Seam<std::function<void(const ShellRequest&)>>& Shell() {
    static Seam<std::function<void(const ShellRequest&)>> seam;
    return seam;
}

void ShellExecute(const QString& target, const QString& parameters, const QString& folder,
                  ShellTarget kind) {
    if (Shell()) {
        Shell()(ShellRequest{target, parameters, folder, kind});
        return;
    }
    if (target.isEmpty())
        return;
    if (isViewer(target)) {
        // The viewer itself is no file here: with nothing to show there is nothing to open.
        if (!parameters.isEmpty())
            openWithDesktop(parameters);
    } else if (kind == ShellTarget::Program && !isWebAddress(target)) {
        QStringList arguments;
        if (!parameters.isEmpty())
            arguments.append(parameters); // one argument: nothing may split or interpret it
        StartDetached({AbsolutePath(target), arguments, folder});
    } else {
        openWithDesktop(target);
    }
}

void ShellOpen(const QString& target, const QString& parameters, const QString& folder,
               ShellTarget kind) {
    ShowBusyCursor();
    // Nothing is reported: a failed start is ignored.
    ShellExecute(target, parameters, folder, kind);
    ShowDefaultCursor();
}

} // namespace platform
