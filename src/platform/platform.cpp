/*
 * Answers questions about the running process from the Linux environment, /proc/self/exe and
 * uname. Variables are read through one raw reader, and a few Windows names fall back to XDG, home
 * or temporary folders when unset or empty. The program path and the argument list sit behind
 * seams, and an empty argument list falls back to the program path.
 */
#include "platform.h"

#include "platform/filesystem.h"
#include "platform/names.h"

#include <cstring>
#include <sys/utsname.h>

namespace platform {
namespace {

// The value's bytes are kept as they are, as for file names: a folder name that is no valid
// UTF-8 must still lead to its folder.
QString rawEnv(const char* name) {
    return DecodeName(qgetenv(name));
}

QString firstSet(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        QString v = rawEnv(n);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

QString homeRelative(const char* tail) {
    const QString home = rawEnv("HOME");
    // Without a home there is no folder to name: the tail alone would point below the root.
    return home.isEmpty() ? QString() : home + QLatin1String(tail);
}

QString stripSeparator(QString path) {
    // The size test keeps the root: "/tmp//" becomes "/tmp", but "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString EnvironmentVariable(const char* name) {
    const QString value = rawEnv(name);
    if (!value.isEmpty())
        return value;
    if (std::strcmp(name, "APPDATA") == 0) {
        const QString xdg = rawEnv("XDG_DATA_HOME");
        return stripSeparator(xdg.isEmpty() ? homeRelative("/.local/share") : xdg);
    }
    if (std::strcmp(name, "USERPROFILE") == 0)
        return stripSeparator(rawEnv("HOME"));
    if (std::strcmp(name, "USERNAME") == 0)
        return firstSet({"USER", "LOGNAME"});
    if (std::strcmp(name, "TEMP") == 0) {
        const QString tmp = rawEnv("TMPDIR");
        return stripSeparator(tmp.isEmpty() ? QStringLiteral("/tmp") : tmp);
    }
    return {};
}

QString NativePath(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString WithSeparator(QString path) {
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

Seam<QString>& ProgramPathOverride() {
    static Seam<QString> seam;
    return seam;
}

QString ProgramFilePath() {
    // The seam is asked on every call, so a replacement takes effect even after the real path has
    // been cached below.
    if (!ProgramPathOverride().get().isEmpty())
        return ProgramPathOverride().get();
    static const QString path = RealPath(QStringLiteral("/proc/self/exe"));
    return path;
}

Seam<QStringList>& Arguments() {
    static Seam<QStringList> seam;
    return seam;
}

QStringList CommandLine() {
    QStringList args = Arguments().get();
    // Index 0 exists even when no arguments have been set.
    if (args.isEmpty())
        args.append(ProgramFilePath());
    return args;
}

bool HasDisplay() {
    return !rawEnv("DISPLAY").isEmpty() || !rawEnv("WAYLAND_DISPLAY").isEmpty();
}

OsVersion OsVersionFromRelease(const QString& release) {
    qsizetype end = 0;
    while (end < release.size() && (release[end].isDigit() || release[end] == QLatin1Char('.')))
        ++end;
    const QStringList parts = release.left(end).split(QLatin1Char('.'));
    int numbers[3] = {0, 0, 0};
    // "6.8" has two parts, so the build stays 0. Text without leading digits gives one empty part,
    // which toInt reads as 0.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        numbers[i] = parts[i].toInt();
    return {3, numbers[0], numbers[1], numbers[2]};
}

OsVersion GetOsVersion() {
    struct utsname names;
    // On failure the platform is still 3, with a version of zeros.
    if (::uname(&names) != 0)
        return {3, 0, 0, 0};
    return OsVersionFromRelease(QString::fromLatin1(names.release));
}

} // namespace platform
