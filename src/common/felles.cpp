#include "felles.h"

#include "platform/filesystem.h"
#include "platform/launcher.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace felles {

QString TrimSpaces(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    qsizetype start = 0;
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start, end - start);
}

qsizetype ReplaceFirstInPlace(QByteArray& text, QByteArrayView token, QByteArrayView value) {
    if (token.isEmpty())
        return -1;
    const qsizetype at = QByteArrayView(text).indexOf(token);
    if (at >= 0)
        text.replace(at, token.size(), value);
    return at;
}

QByteArray ReplaceFirst(const QByteArray& text, QByteArrayView token, QByteArrayView value) {
    QByteArray out = text;
    ReplaceFirstInPlace(out, token, value);
    return out;
}

namespace {

// The name after the last separator of either kind: "%SystemRoot%\explorer.exe" counts too.
QString fileNamePart(const QString& target) {
    const qsizetype cut = std::max(target.lastIndexOf(u'/'), target.lastIndexOf(u'\\'));
    return target.mid(cut + 1);
}

bool isProgram(const QString& target, QLatin1String name) {
    return fileNamePart(target).compare(name, Qt::CaseInsensitive) == 0;
}

// A scheme needs two letters or more, so a drive letter is never taken for one.
bool isWebAddress(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// An absolute path never begins with "-", so no file name can pass for an option.
QString absolute(const QString& target) {
    if (isWebAddress(target))
        return target;
    return QFileInfo(target).absoluteFilePath();
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() &&
           (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
}

// The desktop's own choice of program, as double-clicking the file or address would give.
void openWithDesktop(const QString& target) {
    platform::StartDetached({QStringLiteral("xdg-open"), {absolute(target)}, {}});
}

// The parameter text stays one argument: nothing here may split or interpret it.
void startProgram(const QString& program, const QString& parameters, const QString& folder) {
    QStringList arguments;
    if (!parameters.isEmpty())
        arguments.append(parameters);
    platform::StartDetached({program, arguments, folder});
}

void handOver(const QString& target, const QString& parameters, const QString& folder) {
    if (target.isEmpty())
        return;
    const bool viewer = isProgram(target, QLatin1String("notepad.exe")) ||
                        isProgram(target, QLatin1String("explorer.exe"));
    const QString path = absolute(target);
    if (viewer && !parameters.isEmpty())
        openWithDesktop(parameters);
    else if (!isWebAddress(target) && isExecutableFile(path))
        startProgram(path, parameters, folder);
    else
        openWithDesktop(target);
}

} // namespace

void ShellOpen(const QString& target, const QString& parameters, const QString& folder) {
    platform::ShowBusyCursor();
    handOver(target, parameters, folder); // nothing is reported; a failed start is ignored
    platform::ShowDefaultCursor();
}

} // namespace felles
