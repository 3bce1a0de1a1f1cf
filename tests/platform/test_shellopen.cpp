#include "support/seams.h"
#include "support/testenv.h"

#include "platform/cursor.h"
#include "platform/fileio.h"
#include "platform/launcher.h"
#include "platform/names.h"
#include "platform/shell.h"
#include "platform/spawn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using platform::ShellOpen;

namespace {

using Started = platform::LaunchRequest;

class ShellOpenTest : public UnitTest {
protected:
    // Hands the target over and returns what was started; the pointer must end as it began.
    std::vector<Started> open(const QString& target, const QString& parameters = {},
                              const QString& folder = {},
                              platform::ShellTarget kind = platform::ShellTarget::Document) {
        launcher.requests.clear();
        cursor.clear();
        ShellOpen(target, parameters, folder, kind);
        EXPECT_EQ(cursor, (std::vector<bool>{true, false})) << "busy, then the default pointer";
        return launcher.requests;
    }

    QString executable(const QString& relative) const {
        const QString path = env.write(relative, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        return path;
    }

    static Started desktop(const QString& target) { return DesktopOpen(target); }

    LaunchRecorder launcher;
    std::vector<bool> cursor;
    platform::Seam<platform::CursorSink>::Scoped cursorSink =
        platform::Cursor().replace([this](bool busy) { cursor.push_back(busy); });
};

} // namespace

TEST_F(ShellOpenTest, AnEmptyTargetStartsNothingButResetsThePointer) {
    EXPECT_TRUE(open(QString(), u"parameter"_s, env.work()).empty());
}

TEST_F(ShellOpenTest, EachKindOfTargetGoesToTheDesktopOpener) {
    const QString document = env.write(u"work/brev.txt"_s, "tekst");
    const QString settings = env.write(u"appdata/Morvikan/samflyt.ini"_s, "[A]\r\n");
    struct Case {
        QString target;
        QString parameters;
        QString folder;
        Started expected;
    };
    const std::vector<Case> cases = {
        {u"notepad.exe"_s, settings, {}, desktop(settings)},
        {u"C:\\WINDOWS\\NOTEPAD.EXE"_s, settings, {}, desktop(settings)},
        {u"\\explorer.exe"_s, env.work(), env.work(), desktop(env.work())},
        {u"/windows/Explorer.Exe"_s, env.work(), {}, desktop(env.work())},
        {u"notepad.exe"_s, u"--help"_s, {}, desktop(env.work() + u"/--help"_s)},
        {u"mynotepad.exe"_s, settings, {}, desktop(env.work() + u"/mynotepad.exe"_s)},
        {document, {}, {}, desktop(document)},
        {document, u"ekstra"_s, env.work(), desktop(document)},
        {env.work(), {}, {}, desktop(env.work())},
        {u"brev.txt"_s, {}, {}, desktop(document)},
        {u"-rf"_s, {}, {}, desktop(env.work() + u"/-rf"_s)},
        {u"https://www.example.no/doc/samflyt.htm"_s,
         {},
         {},
         desktop(u"https://www.example.no/doc/samflyt.htm"_s)},
        {u"mailto:post@example.no"_s, {}, {}, desktop(u"mailto:post@example.no"_s)},
        {u"file:///tmp/a b.txt"_s, {}, {}, desktop(u"file:///tmp/a b.txt"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString() + " | " + c.parameters.toStdString());
        EXPECT_EQ(open(c.target, c.parameters, c.folder), std::vector<Started>{c.expected});
    }
}

// The viewers stand for the desktop's program for what they are given: given nothing, they have
// nothing to open, and their own name is no file to hand over (the system information dialog
// passes an empty Windows folder on Linux).
TEST_F(ShellOpenTest, AViewerWithoutAFileOrFolderOpensNothing) {
    for (const QString& viewer :
         {u"notepad.exe"_s, u"\\explorer.exe"_s, u"C:\\WINDOWS\\EXPLORER.EXE"_s}) {
        SCOPED_TRACE(viewer.toStdString());
        EXPECT_TRUE(open(viewer, {}, {}).empty());
        EXPECT_TRUE(open(viewer, {}, env.work()).empty());
    }
}

// Tests of callers see each hand-over as it was asked for; nothing reaches the desktop.
TEST_F(ShellOpenTest, ARecordingShellTakesTheRequestAsAskedFor) {
    ShellRecorder shell;
    EXPECT_TRUE(
        open(u"notepad.exe"_s, u"a.ini"_s, u"/tmp"_s, platform::ShellTarget::Program).empty());
    EXPECT_TRUE(open(QString()).empty());
    EXPECT_EQ(shell.requests,
              (std::vector<platform::ShellRequest>{
                  {u"notepad.exe"_s, u"a.ini"_s, u"/tmp"_s, platform::ShellTarget::Program},
                  {QString(), QString(), QString(), platform::ShellTarget::Document}}));
}

// A file with execute bits is common on FAT sticks and Windows shares; as a document it is
// opened in the desktop's program for it, never run.
TEST_F(ShellOpenTest, ADocumentWithExecuteBitsIsOpenedNeverRun) {
    const QString mal = executable(u"work/brev.flettemal"_s);
    const QString resultat = executable(u"work/brev.fletteresultat"_s);
    EXPECT_EQ(open(mal), std::vector<Started>{desktop(mal)});
    EXPECT_EQ(open(u"brev.fletteresultat"_s, u"-x"_s, env.work()),
              std::vector<Started>{desktop(resultat)});
}

// Names that a shell would read as words, quotes, commands or options are only names here: each
// reaches the desktop's opener whole, as one absolute path that no option begins with.
TEST_F(ShellOpenTest, HostileNamesArePassedAsData) {
    for (const QString& name :
         {u"a b.flettemal"_s, u"\"sitert\" 'enkel'.txt"_s, u"x;rm -rf ~.txt"_s,
          u"$(touch hacket).txt"_s, u"`id`.txt"_s, u"-n"_s, u"--help"_s, u"linje\nto.txt"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = env.write(u"work/"_s + name, "x");
        EXPECT_EQ(open(name), std::vector<Started>{desktop(path)});
    }
    EXPECT_FALSE(QFile::exists(env.path(u"work/hacket"_s)));
}

TEST_F(ShellOpenTest, AProgramGetsTheParameterTextAsOneArgument) {
    const QString updater = executable(u"bin/oppdater.exe"_s);
    const QString folder = env.path(u"bin/"_s);
    const std::vector<QString> texts = {
        u"/opt/Mine programmer/samflyt"_s, u"\"sitert\" 'og enkel'"_s, u"a;b && c | d > e"_s,
        u"$(touch hacket) `id` ~ *"_s,     u"-h --verbose"_s,          u"linje\nto"_s,
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(open(updater, text, folder, platform::ShellTarget::Program),
                  (std::vector<Started>{{updater, {text}, folder}}));
    }
    EXPECT_EQ(open(updater, QString(), QString(), platform::ShellTarget::Program),
              (std::vector<Started>{{updater, {}, {}}}));
}

TEST_F(ShellOpenTest, ARelativeProgramStartsByItsFullPathNotFromPath) {
    const QString own = executable(u"work/ls"_s);
    EXPECT_EQ(open(u"ls"_s, u"-l"_s, env.work(), platform::ShellTarget::Program),
              (std::vector<Started>{{own, {u"-l"_s}, env.work()}}));
}

TEST_F(ShellOpenTest, LongTextsArriveWhole) {
    const QString updater = executable(u"bin/oppdater.exe"_s);
    const QString longText = u"/opt/"_s + QString(300, u'x') + u"/samflyt"_s;
    const QString longFolder = env.path(QString(250, u'm'));
    const QString longAddress = u"https://www.example.no/?q="_s + QString(400, u'q');
    EXPECT_EQ(open(updater, longText, longFolder, platform::ShellTarget::Program),
              (std::vector<Started>{{updater, {longText}, longFolder}}));
    EXPECT_EQ(open(longAddress), std::vector<Started>{desktop(longAddress)});
    EXPECT_EQ(open(u"notepad.exe"_s, longText), std::vector<Started>{desktop(longText)});
}

// A replacement holds for its scope and the one before comes back, however scopes nest.
TEST(Launcher, AReplacedLauncherComesBackWhenItsScopeEnds) {
    const Started request{u"/bin/prog"_s, {u"a b"_s, u""_s}, u"/tmp"_s};
    std::vector<Started> first;
    {
        const auto outer = platform::Launcher().replace([&first](const Started& r) {
            first.push_back(r);
            return false;
        });
        EXPECT_FALSE(platform::StartDetached(request)); // the launcher's answer comes back
        {
            LaunchRecorder inner;
            EXPECT_TRUE(platform::StartDetached(request));
            EXPECT_EQ(inner.requests, std::vector<Started>{request});
        }
        EXPECT_FALSE(platform::StartDetached(request));
    }
    EXPECT_EQ(first, std::vector<Started>(2, request));
    EXPECT_FALSE(platform::Launcher()) << "the system's own again";
}

TEST(Launcher, AQuitRequestEndsTheEventLoopOnceItRuns) {
    platform::RequestQuit(); // before the loop runs, as a menu command's handler would
    EXPECT_TRUE(QuitRequested());
    EXPECT_FALSE(QuitRequested()) << "one request ends one loop";
}

namespace {

// The system's own launcher, for real: each test waits for what the started program leaves.
class RealLaunch : public UnitTest {
protected:
    static bool appears(const QByteArray& path) {
        for (int i = 0; i < 500; ++i) {
            if (::access(path.constData(), F_OK) == 0)
                return true;
            ::usleep(10 * 1000);
        }
        return false;
    }
    QByteArray work() const { return platform::EncodeName(env.work()); }
    static QByteArray writeBytes(const QByteArray& path, const QByteArray& content) {
        FILE* file = std::fopen(path.constData(), "wb");
        EXPECT_NE(file, nullptr) << path.constData();
        if (file) {
            std::fwrite(content.constData(), 1, size_t(content.size()), file);
            std::fclose(file);
        }
        return path;
    }
    static QByteArray readBytes(const QByteArray& path) {
        const platform::Result<QByteArray> read =
            platform::ReadWholeFile(platform::DecodeName(path));
        return read ? *read : QByteArray();
    }
};

} // namespace

// Names that are no valid UTF-8 (an old share's Latin-1) reach the started program as the file
// system's bytes, in its arguments and as its working folder.
TEST_F(RealLaunch, NamesThatAreNoUtf8ReachTheProgramAsTheirBytes) {
    const QByteArray folder = work() + "/mappe\xE6";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray source = writeBytes(work() + "/kilde\xF8.txt", "innhold");
    const QString copy = platform::DecodeName("kopi\xE5.txt");
    ASSERT_TRUE(platform::StartDetached(
        {u"cp"_s, {platform::DecodeName(source), copy}, platform::DecodeName(folder)}));
    ASSERT_TRUE(appears(folder + "/kopi\xE5.txt"));
    EXPECT_EQ(readBytes(folder + "/kopi\xE5.txt"), QByteArray("innhold"));
}

// What cannot start is reported as not started: no such program, a working folder that is not
// there, a file that may not be run.
TEST_F(RealLaunch, WhatCannotStartIsReported) {
    const QString plain = env.write(u"work/ikke-kjorbar"_s, "#!/bin/sh\n");
    struct Case {
        const char* what;
        platform::LaunchRequest request;
    };
    const std::vector<Case> cases = {
        {"no such program", {u"samflyt-finnes-ikke"_s, {}, {}}},
        {"no such path", {env.path(u"finnes/ikke"_s), {}, {}}},
        {"a missing working folder", {u"true"_s, {}, env.path(u"finnes/ikke"_s)}},
        {"no execute bit", {plain, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::StartDetached(c.request));
    }
    EXPECT_TRUE(platform::StartDetached({u"true"_s, {}, env.work()}));
}

// "Vis mal" and "Vis rapport" hand the file's name to the desktop's opener as its bytes: a
// stand-in opener found along PATH, as the real one is, makes the file it is given.
TEST_F(RealLaunch, TheDesktopOpenerGetsADocumentsNameAsItsBytes) {
    const QString touch = QStandardPaths::findExecutable(u"touch"_s);
    ASSERT_FALSE(touch.isEmpty());
    env.mkdir(u"opener"_s);
    ASSERT_TRUE(QFile::link(touch, env.path(u"opener/xdg-open"_s)));
    env.setEnv("PATH", QFile::encodeName(env.path(u"opener"_s)) + ':' + qgetenv("PATH"));
    for (const QByteArray& name : {QByteArray("m\xE5l.flettemal"), QByteArray("r\xF8.txt")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        platform::ShellOpen(platform::DecodeName(name), QString(), QString());
        EXPECT_TRUE(appears(work() + '/' + name));
    }
}

// A watched start hands back the program's exit status, once, however it ended; a program that
// cannot start gives no pipe.
TEST(SpawnWatched, TheExitStatusArrivesOnThePipe) {
    const std::pair<QByteArray, int> cases[] = {
        {"exit 0", 0}, {"exit 3", 3}, {"sleep 0.2; exit 4", 4}, {"kill -TERM $$", 128 + SIGTERM}};
    for (const auto& [script, expected] : cases) {
        SCOPED_TRACE(script.toStdString());
        int fd = -1;
        ASSERT_EQ(platform::SpawnWatched("sh", {"-c", script}, {}, &fd), 0);
        ASSERT_GE(fd, 0);
        int status = -1;
        EXPECT_EQ(::read(fd, &status, sizeof status), ssize_t(sizeof status));
        EXPECT_EQ(status, expected);
        int more = 0;
        EXPECT_EQ(::read(fd, &more, sizeof more), 0) << "one status, then the end";
        ::close(fd);
    }
    int fd = 5;
    EXPECT_EQ(platform::SpawnWatched("/ingen/slik/fil", {}, {}, &fd), ENOENT);
    EXPECT_EQ(fd, -1);
}
