/*
 * Runs the updater start and the shortcut writer inside a test environment and compares what they
 * leave behind: launch requests, the stored "bin" folder, log lines, user messages and file bytes.
 * Two fixtures replace the program path, one with a path inside the environment and one with a
 * fixed path that need not exist. For the updater, a callback on the launch recorder turns a
 * request into a value holding the log of that moment, so the tests check the order of logging and
 * starting as well as the request itself.
 */
#include "support/seams.h"
#include "support/testenv.h"

#include "platform/launcher.h"
#include "runtime/updater.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace settings;
using namespace runtime;

namespace {

// One request to start a program. Comparing whole values checks program, arguments, working folder
// and log together, so a start asked for too early or too late in the log fails like a wrong path.
struct Started {
    QString program;
    QStringList arguments;
    QString folder;
    QStringList logSoFar; // the log as it stood when the start was asked for
    bool operator==(const Started&) const = default;
    // GoogleTest finds this through argument-dependent lookup and uses it in failure messages;
    // without it a mismatch would be shown as raw bytes.
    friend void PrintTo(const Started& s, std::ostream* os) {
        *os << s.program.toStdString() << ' ';
        PrintTo(s.arguments, os);
        *os << " in \"" << s.folder.toStdString() << "\" after ";
        PrintTo(s.logSoFar, os);
    }
};

// The program runs from a folder with a blank in its name; "bin" is recorded elsewhere.
class Updater : public UnitTest {
protected:
    // Logging is switched on first because the tests compare log lines. Both folders exist but are
    // empty, so each test decides where an updater is found.
    Updater() {
        textfiles::SetLogEnabled(true);
        env.mkdir(u"Mine programmer"_s);
        env.mkdir(u"bin"_s);
        SetFolder(u"bin"_s, bin);
        launcher.onLaunch = [this](const platform::LaunchRequest& r) {
            // The log is read inside the callback, not after the call: at this moment the first
            // line is written and the closing one is not.
            started.push_back({r.program, r.arguments, r.workingFolder, LogMessagesOnly()});
        };
    }

    // The folder must end in a slash, since the file name is appended directly. The execute bits
    // are added to the permissions the new file already has.
    void placeUpdater(const QString& folder) const {
        const QString path = folder + u"oppdater.exe"_s;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup);
    }

    // Reads the settings file into an IniFile of its own, so the answer is what was saved to disk.
    QString storedBin() const {
        IniFile ini;
        ini.load(SettingsFileName());
        return ini.value(u"FOLDERS"_s, u"bin_folder"_s);
    }

    // The complete log of a run, in order. Its first line alone is what a launch request should
    // see; the second follows the request, also when the launch fails.
    QStringList expectedLog() const {
        return {u"Starter oppdatering av programmet..."_s,
                u"Avslutter "_s + program + u" for å oppdatere i fra internett."_s};
    }

    // Declaration order matters: programPath is initialised from this member, so it has to come
    // first.
    const QString program = env.path(u"Mine programmer/samflyt"_s);
    const QString programFolder = env.path(u"Mine programmer/"_s);
    const QString bin = env.path(u"bin/"_s);
    std::vector<Started> started;
    platform::Seam<QString>::Scoped programPath = platform::ProgramPathOverride().replace(program);
    LaunchRecorder launcher;
};

// The desktop folder is not created here, which lets one test run without it.
class DesktopShortcut : public UnitTest {
protected:
    QByteArray shortcut() const { return env.read(u"home/Skrivebord/samflyt.exe.URL"_s); }

    // The program file's extension stays inside the shortcut's name.
    const QString program = u"/opt/Morvikan programmer/samflyt.exe"_s;
    const QString desktop = env.path(u"home/Skrivebord/"_s);
    const QString file = desktop + u"samflyt.exe.URL"_s;
    platform::Seam<QString>::Scoped programPath = platform::ProgramPathOverride().replace(program);
};

const QByteArray kShortcut = "[InternetShortcut]\r\n"
                             "URL=file:///opt/Morvikan programmer/samflyt.exe\r\n"
                             "IconIndex=0\r\n"
                             "IconFile=/opt/Morvikan programmer/samflyt.exe\r\n";

} // namespace

TEST_F(Updater, AnUpdaterInBinIsStartedFromThereAndBinStays) {
    placeUpdater(bin);
    placeUpdater(programFolder); // not looked at while "bin" has one
    StartUpdater();
    const QStringList before{expectedLog().first()};
    EXPECT_EQ(started, (std::vector<Started>{{bin + u"oppdater.exe"_s, {program}, bin, before}}));
    EXPECT_EQ(storedBin(), bin);
    EXPECT_EQ(LogMessagesOnly(), expectedLog());
    EXPECT_TRUE(QuitRequested());
}

// "bin" exists but holds no updater, so the stored setting moves from "bin/" to the program
// folder, which is also the working folder of the start.
TEST_F(Updater, WithoutOneInBinTheProgramFolderBecomesBin) {
    placeUpdater(programFolder);
    StartUpdater();
    // The path with its blank arrives as one argument, without quotes.
    const QStringList before{expectedLog().first()};
    EXPECT_EQ(started, (std::vector<Started>{
                           {programFolder + u"oppdater.exe"_s, {program}, programFolder, before}}));
    EXPECT_EQ(storedBin(), programFolder);
    EXPECT_TRUE(QuitRequested());
}

// The start is still attempted once, in the program folder, and "bin" is moved there although
// nothing was found. The message names the earlier "bin", not the value stored by then.
TEST_F(Updater, AnUpdaterMissingEverywhereStillEndsTheProgram) {
    launcher.answer = false; // nothing to start: the launch fails, and the user is told first
    StartUpdater();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, programFolder + u"oppdater.exe"_s);
    EXPECT_EQ(started[0].arguments, QStringList{program});
    EXPECT_EQ(storedBin(), programFolder);
    EXPECT_EQ(LogMessagesOnly(), expectedLog());
    EXPECT_EQ(env.messages,
              QStringList{u"Finner ikke oppdateringsprogrammet oppdater.exe, verken i "_s + bin +
                          u" eller i "_s + programFolder +
                          u". Programmet avsluttes uten å bli oppdatert."_s});
    EXPECT_TRUE(QuitRequested());
}

// The program's own path, however it is spelled, reaches the updater as one argument.
TEST_F(Updater, AHostileProgramPathIsPassedAsData) {
    // A leading dash, a blank with a semicolon, a command substitution and both kinds of quotes:
    // each would change meaning if the path went through a shell or were read as an option.
    for (const QString& name : {u"-rf"_s, u"a b;c"_s, u"$(touch hacket)"_s, u"\"q\" 'r'"_s}) {
        SCOPED_TRACE(name.toStdString());
        env.mkdir(name);
        const QString folder = env.path(name + u'/');
        const auto path = platform::ProgramPathOverride().replace(folder + u"samflyt"_s);
        SetFolder(u"bin"_s, folder);
        placeUpdater(folder);
        // The vector collects across rounds, so without this the size check would fail in the
        // second one.
        started.clear();
        StartUpdater();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, folder + u"oppdater.exe"_s);
        EXPECT_EQ(started[0].arguments, QStringList{folder + u"samflyt"_s});
        EXPECT_EQ(started[0].folder, folder);
        QuitRequested();
    }
    // Had a shell expanded the third name, "touch" would have left this file in the working
    // folder.
    EXPECT_FALSE(QFile::exists(env.path(u"work/hacket"_s)));
}

TEST_F(DesktopShortcut, WritesTheThreeKeysInOrder) {
    env.mkdir(u"home/Skrivebord"_s);
    CreateDesktopShortcut();
    EXPECT_EQ(shortcut(), kShortcut);
    EXPECT_TRUE(env.messages.isEmpty());
}

TEST_F(DesktopShortcut, CallingTwiceLeavesOneFileWithTheSameKeys) {
    env.mkdir(u"home/Skrivebord"_s);
    CreateDesktopShortcut();
    CreateDesktopShortcut();
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would show
    // up.
    EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"samflyt.exe.URL"_s});
    EXPECT_EQ(shortcut(), kShortcut);
}

// Every line the three keys do not name stays where it was: comments, lines without "=",
// blank lines, other sections.
TEST_F(DesktopShortcut, AnExistingFileIsUpdatedInPlace) {
    // The section and the "url" key match despite letter case and blanks. URL is replaced on its
    // own line, while the two absent keys go after the section's last text line, before the blank
    // one. IconIndex=7 belongs to another section and stays, as does the Latin-1 byte E5.
    env.write(u"home/Skrivebord/samflyt.exe.URL"_s, "; laget for h\xE5nd\r\n"
                                                    "[ internetshortcut ]\r\n"
                                                    "url = http://gammel.example.no/\r\n"
                                                    "; beholdes\r\n"
                                                    "HotKey=0\r\n"
                                                    "en linje uten likhetstegn\r\n"
                                                    "\r\n"
                                                    "[Annet]\r\n"
                                                    "IconIndex=7\r\n");
    CreateDesktopShortcut();
    EXPECT_EQ(shortcut(), "; laget for h\xE5nd\r\n"
                          "[ internetshortcut ]\r\n"
                          "URL=file:///opt/Morvikan programmer/samflyt.exe\r\n"
                          "; beholdes\r\n"
                          "HotKey=0\r\n"
                          "en linje uten likhetstegn\r\n"
                          "IconIndex=0\r\n"
                          "IconFile=/opt/Morvikan programmer/samflyt.exe\r\n"
                          "\r\n"
                          "[Annet]\r\n"
                          "IconIndex=7\r\n");
    EXPECT_TRUE(env.messages.isEmpty());
}

TEST_F(DesktopShortcut, AReadOnlyShortcutIsNotReplacedButReported) {
    const QByteArray old = "[InternetShortcut]\r\nURL=http://gammel.example.no/\r\n";
    env.write(u"home/Skrivebord/samflyt.exe.URL"_s, old);
    // Read-only mode on a file does not prevent a rename over it, which depends on the folder's
    // permissions; the unchanged content shows that this way is not taken either.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    CreateDesktopShortcut();
    EXPECT_EQ(shortcut(), old);
    EXPECT_EQ(env.messages, QStringList{u"Unable to write to "_s + file});
}

// Three keys are due but only one message appears, so the writing ends at the first failure, and
// the desktop folder is not created along the way.
TEST_F(DesktopShortcut, AMissingDesktopStopsAtTheFirstKeyWithOneMessage) {
    CreateDesktopShortcut();
    EXPECT_EQ(env.messages, QStringList{u"Unable to write to "_s + file});
    EXPECT_FALSE(QFile::exists(desktop));
}

// A shortcut planted by another user as a link in a shared desktop folder (sticky, writable by
// everyone) is not followed: what it points to stays as it was.
TEST_F(DesktopShortcut, ALinkPlantedInASharedDesktopIsNotFollowed) {
    // Giving the link to another user takes privileges an ordinary account lacks, so the test is
    // skipped there instead of failing.
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link as another user needs root";
    const QByteArray original = "[Offer]\r\nHemmelig=1\r\n";
    const QString victim = env.write(u"offer.ini"_s, original);
    env.mkdir(u"home/Skrivebord"_s);
    ASSERT_EQ(::chmod(QFile::encodeName(desktop).constData(), 01777), 0);
    ASSERT_TRUE(QFile::link(victim, file));
    // lchown changes the owner of the link itself; chown would follow it and change the target.
    ASSERT_EQ(::lchown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    CreateDesktopShortcut();
    EXPECT_EQ(env.read(u"offer.ini"_s), original);
    // The link must also survive as a link: replacing it with a regular file would leave the
    // target intact but fail here.
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(env.messages, QStringList{u"Unable to write to "_s + file});
}
