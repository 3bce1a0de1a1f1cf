/*
 * Builds and tears down the sandbox a test runs in. The constructor takes over the message, error,
 * clock and argument seams, points the environment and current folder into a temporary folder, and
 * only then starts the shared units. The destructor stops the units before it undoes the rest, and
 * restart, stop and start rerun them within the same sandbox.
 */
#include "testenv.h"

#include "runtime/sharedunits.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <ftw.h>

using namespace Qt::StringLiterals;

namespace {

// The words count in either letter case and inside longer names, so a path with a folder
// "Templates" is not neutral.
bool neutral(const QString& path) {
    const QString upper = path.toUpper();
    return !upper.contains(u"TMP"_s) && !upper.contains(u"TEMP"_s) && !upper.contains(u"SPOOL"_s);
}

// Below a neutral base the random part of the name must not bring one of the words in.
QTemporaryDir sandbox(const QString& base) {
    // Without a base the system's temporary folder is used, and its path is not checked for the
    // words.
    if (base.isEmpty())
        return QTemporaryDir();
    for (;;) {
        QTemporaryDir dir(base + u"/samflyt-XXXXXX"_s);
        // A random part such as "aTmPxy" is rejected, and that folder is removed as dir leaves
        // scope. An invalid folder is returned rather than tried again, which could loop forever;
        // the TestEnv constructor reports it.
        if (!dir.isValid() || neutral(dir.path()))
            return dir;
    }
}

} // namespace

runtime::StartOptions CommandLineOptions() {
    return runtime::ScanStartOptions(platform::CommandLine());
}

QString NeutralRoot() {
    for (const QString& candidate : {u"/dev/shm"_s, QDir::currentPath()}) {
        if (neutral(candidate) && QFileInfo(candidate).isDir() && QFileInfo(candidate).isWritable())
            return candidate;
    }
    return {};
}

// dir_ is the first member, so it is destroyed last, after the seams have been put back.
TestEnv::TestEnv(const QString& base)
    : dir_(sandbox(base)),
      messageBox_(platform::MessageBox().replace([this](const QString& t) { messages.append(t); })),
      errorOutput_(platform::ErrorOutput().replace([this](const QString& l) { errors.append(l); })),
      clock_(platform::Clock().replace(TestTime)),
      arguments_(platform::Arguments().replace({platform::ProgramFilePath()})) {
    EXPECT_TRUE(dir_.isValid());
    for (const char* sub : {"appdata", "home", "temp", "work"})
        mkdir(QLatin1String(sub));
    setEnv("APPDATA", QFile::encodeName(appData()));
    setEnv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    setEnv("TEMP", QFile::encodeName(path(QStringLiteral("temp"))));
    // Cleared so that the values of the user running the tests do not reach the code under test.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "USERPROFILE"})
        unsetEnv(name);
    oldCwd_ = QDir::currentPath();
    QDir::setCurrent(work());
    EXPECT_TRUE(runtime::StartSharedUnits(CommandLineOptions()));
}

TestEnv::~TestEnv() {
    static_cast<void>(runtime::StopSharedUnits());
    // The process leaves the sandbox before its folders are deleted.
    QDir::setCurrent(oldCwd_);
    // By bytes, links as links: QDir passes over names that are no valid UTF-8 and would leave
    // them behind. What cannot go this way is left to QTemporaryDir.
    ::nftw(
        QFile::encodeName(dir_.path()).constData(),
        [](const char* path, const struct stat*, int, struct FTW*) {
            ::remove(path);
            // Zero keeps the walk going past a name that could not be removed. FTW_DEPTH visits a
            // folder after its contents, so it is empty by the time remove reaches it.
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
    // A variable that was not set before is removed again, since an empty one would still count as
    // set.
    for (const auto& [name, saved] : savedEnv_) {
        if (saved.first)
            qputenv(name.c_str(), saved.second);
        else
            qunsetenv(name.c_str());
    }
}

bool TestEnv::restart(const QStringList& arguments, QString* error) {
    stop();
    return start(arguments, error);
}

void TestEnv::stop() {
    static_cast<void>(runtime::StopSharedUnits());
}

bool TestEnv::start(const QStringList& arguments, QString* error) {
    // The program's path goes first, as in argv, so callers pass only the arguments after it.
    platform::Arguments().set(QStringList{platform::ProgramFilePath()} + arguments);
    return runtime::StartSharedUnits(CommandLineOptions(), error);
}

QString TestEnv::path(const QString& relative) const {
    return dir_.filePath(relative);
}

// Creates missing parent folders and replaces what an existing file held.
QString TestEnv::write(const QString& relative, const QByteArray& bytes) const {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
    file.write(bytes);
    return full;
}

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty file.
QByteArray TestEnv::read(const QString& relative) const {
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void TestEnv::mkdir(const QString& relative) const {
    QDir().mkpath(path(relative));
}

// Saves only the first time a name is seen: a test that sets HOME again still gets back the value
// from before the sandbox, not the sandbox's own.
void TestEnv::remember(const char* name) {
    if (savedEnv_.count(name) == 0)
        savedEnv_[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
}

void TestEnv::setEnv(const char* name, const QByteArray& value) {
    remember(name);
    qputenv(name, value);
}

void TestEnv::unsetEnv(const char* name) {
    remember(name);
    qunsetenv(name);
}

QDateTime TestTime() {
    return QDateTime(QDate(2011, 10, 30), QTime(14, 5, 9));
}

// Works because the sandbox's clock stands still at TestTime, so the stamp is known in advance. A
// line that does not start with it is kept whole.
QStringList LogMessagesOnly() {
    const QString stamp = platform::LocalDateTimeText(TestTime()) + u' ';
    QStringList out;
    for (const QString& line : textfiles::LogLines())
        out.append(line.startsWith(stamp) ? line.mid(stamp.size()) : line);
    return out;
}

// Ø, U+00D8, gives the bytes 00 D8 in big-endian order and D8 00 otherwise. No byte order mark is
// added, and a character beyond U+FFFF comes out as its two surrogates.
QByteArray Utf16Bytes(const QString& text, bool bigEndian) {
    QByteArray out;
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1}
                         : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}
