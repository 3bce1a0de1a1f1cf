#include "platform.h"

#include "platform/filesystem.h"
#include "platform/names.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace platform {
namespace {

QStringList& commandLine() {
    static QStringList args;
    return args;
}

Clock& clock() {
    static Clock c;
    return c;
}

QString& programPathForTesting() {
    static QString path;
    return path;
}

MessageSink& messageSink() {
    static MessageSink sink;
    return sink;
}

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
    return home.isEmpty() ? QString() : home + QLatin1String(tail);
}

QString stripSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The long time format without its time-zone field and without quoted literals around it.
QString longTimeFormatWithoutZone() {
    const QString fmt = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : fmt) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out.append(c);
    }
    return out.trimmed();
}

bool statPath(const QString& name, struct stat& st) {
    if (name.isEmpty())
        return false;
    return ::stat(EncodeName(name).constData(), &st) == 0;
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

QString ProgramFilePath() {
    if (!programPathForTesting().isEmpty())
        return programPathForTesting();
    static const QString path = RealPath(QStringLiteral("/proc/self/exe"));
    return path;
}

void SetProgramFilePathForTesting(const QString& path) {
    programPathForTesting() = path;
}

QStringList CommandLine() {
    QStringList args = commandLine();
    if (args.isEmpty())
        args.append(ProgramFilePath());
    return args;
}

void SetCommandLine(const QStringList& arguments) {
    commandLine() = arguments;
}

QString LocalDateTimeText(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), longTimeFormatWithoutZone());
}

QString NowText() {
    return LocalDateTimeText(clock() ? clock()() : QDateTime::currentDateTime());
}

Clock SetClock(Clock c) {
    Clock previous = std::move(clock());
    clock() = std::move(c);
    return previous;
}

void ShowMessage(const QString& text) {
    if (messageSink()) {
        messageSink()(text);
        return;
    }
    std::fprintf(stderr, "FEIL: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

MessageSink SetMessageSink(MessageSink sink) {
    MessageSink previous = std::move(messageSink());
    messageSink() = std::move(sink);
    return previous;
}

bool FileExists(const QString& name) {
    struct stat st;
    return statPath(name, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const QString& name) {
    struct stat st;
    return statPath(name, st) && S_ISDIR(st.st_mode);
}

bool IsReadOnly(const QString& name) {
    struct stat st;
    return statPath(name, st) && (st.st_mode & S_IWUSR) == 0;
}

OsVersion OsVersionFromRelease(const QString& release) {
    qsizetype end = 0;
    while (end < release.size() && (release[end].isDigit() || release[end] == QLatin1Char('.')))
        ++end;
    const QStringList parts = release.left(end).split(QLatin1Char('.'));
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        numbers[i] = parts[i].toInt();
    return {3, numbers[0], numbers[1], numbers[2]};
}

OsVersion GetOsVersion() {
    struct utsname names;
    if (::uname(&names) != 0)
        return {3, 0, 0, 0};
    return OsVersionFromRelease(QString::fromLatin1(names.release));
}

bool HasDisplay() {
    return !rawEnv("DISPLAY").isEmpty() || !rawEnv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace platform
