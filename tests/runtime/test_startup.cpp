#include "support/testenv.h"

#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/platform.h"
#include "runtime/startup.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace settings;
using namespace runtime;

namespace {

class Startup : public UnitTest {
protected:
    QString sharedFile() const { return env.path(u"appdata/Morvikan/etc/morvikan.ini"_s); }
    QString logFile() const { return env.path(u"appdata/Morvikan/log/test_core.log"_s); }

    // Starts again with these options in section STANDARD.
    void startWith(const QByteArray& options, const QStringList& args = {}) {
        env.stop();
        env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\n" + options);
        ASSERT_TRUE(env.start(args));
    }

    QStringList logFileMessages() const {
        const QString stamp = platform::LocalDateTimeText(TestTime()) + u' ';
        QStringList out;
        for (const QString& line :
             QString::fromLatin1(env.read(u"appdata/Morvikan/log/test_core.log"_s))
                 .split(u"\r\n"_s)) {
            if (!line.isEmpty())
                out.append(line.startsWith(stamp) ? line.mid(stamp.size()) : line);
        }
        return out;
    }
};

} // namespace

TEST(StartupSwitches, AreMatchedExactlyWithTheNextArgumentAsValue) {
    struct Case {
        QStringList args;
        bool debug, install;
        QString ip, user;
        bool hasUser;
    };
    const std::vector<Case> cases = {
        {{u"--debug"_s}, true, false, {}, {}, false},
        {{u"-install"_s}, false, true, {}, {}, false},
        {{u"-ip"_s, u"10.0.0.7"_s, u"--user"_s, u"ola"_s},
         false,
         false,
         u"10.0.0.7"_s,
         u"ola"_s,
         true},
        {{u"--user"_s}, false, false, {}, {}, true},
        {{u"--user"_s, u"--debug"_s}, true, false, {}, u"--debug"_s, true},
        {{u"--user"_s, u"a"_s, u"--user"_s, u"b"_s}, false, false, {}, u"b"_s, true},
        {{u"--DEBUG"_s, u"-Install"_s, u"--caption"_s, u"x"_s}, false, false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Index 0 is the program path and is never a switch.
        const RuntimeSwitches s = ScanStartOptions(QStringList{u"--debug"_s} + c.args).family;
        EXPECT_EQ(s.debug, c.debug);
        EXPECT_EQ(s.install, c.install);
        EXPECT_EQ(s.ip, c.ip);
        EXPECT_EQ(s.user, c.user);
        EXPECT_EQ(s.hasUser, c.hasUser);
    }
}

// The program's switches and the family's are read from the same arguments, each by its own
// rules: the program's from the program path on, the family's from the first argument after it.
TEST(StartupSwitches, BothScansReadTheSameArgumentsEachByItsOwnRules) {
    struct Case {
        QStringList args;
        QString flettemal;
        bool batmode, debug;
        QString user;
    };
    const std::vector<Case> cases = {
        {{u"prog"_s, u"-m"_s, u"--debug"_s}, u"--debug"_s, false, true, {}},
        {{u"-m"_s, u"mal"_s, u"-b"_s}, u"mal"_s, true, false, {}},
        {{u"--debug"_s, u"--user"_s, u"-b"_s}, {}, true, false, u"-b"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const StartOptions o = ScanStartOptions(c.args);
        EXPECT_EQ(o.merge.flettemal, c.flettemal);
        EXPECT_EQ(o.merge.batmode, c.batmode);
        EXPECT_EQ(o.family.debug, c.debug);
        EXPECT_EQ(o.family.user, c.user);
    }
}

// "--alle" counts exactly so, anywhere after the program path, as the family's switches do; the
// merge switches beside it keep their own rules.
TEST(StartupSwitches, AlleCountsExactlySoAnywhereAfterTheProgramPath) {
    struct Case {
        QStringList args;
        bool alle;
        QString resultatfil;
    };
    const std::vector<Case> cases = {
        {{u"prog"_s, u"--alle"_s}, true, {}},
        {{u"prog"_s, u"-m"_s, u"m"_s, u"--alle"_s, u"-b"_s}, true, {}},
        // "-r --alle" names the result "--alle" and asks for every object too, as "-m -b" does.
        {{u"prog"_s, u"-r"_s, u"--alle"_s}, true, u"--alle"_s},
        {{u"--alle"_s}, false, {}},
        {{u"--alle"_s, u"-r"_s, u"r"_s}, false, u"r"_s},
        {{u"prog"_s, u"--Alle"_s}, false, {}},
        {{u"prog"_s, u"-alle"_s}, false, {}},
        {{u"prog"_s, u"--alle=1"_s}, false, {}},
        {{u"prog"_s, u"alle"_s}, false, {}},
        {{u"prog"_s, u" --alle"_s}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const StartOptions o = ScanStartOptions(c.args);
        EXPECT_EQ(o.choice.alle, c.alle);
        EXPECT_EQ(o.merge.resultatfil, c.resultatfil);
    }
}

// "--objekt", "--ark" and "--skilletegn" take the next argument as "--user" does, after the
// program path only, the last one winning; a switch at the end has an empty value.
TEST(StartupSwitches, DataSwitchesTakeTheNextArgument) {
    struct Case {
        QStringList args;
        QString objectName, sheet, separator;
    };
    const std::vector<Case> cases = {
        {{u"prog"_s, u"--objekt"_s, u"kunde"_s}, u"kunde"_s, {}, {}},
        {{u"prog"_s, u"--ark"_s, u"Ark 2"_s, u"--skilletegn"_s, u"tab"_s},
         {},
         u"Ark 2"_s,
         u"tab"_s},
        {{u"prog"_s, u"--objekt"_s, u"a"_s, u"--objekt"_s, u"b"_s}, u"b"_s, {}, {}},
        // The value may look like a switch, and is one as well.
        {{u"prog"_s, u"--objekt"_s, u"--ark"_s, u"x"_s}, u"--ark"_s, u"x"_s, {}},
        {{u"prog"_s, u"--skilletegn"_s}, {}, {}, {}},
        {{u"--objekt"_s, u"kunde"_s}, {}, {}, {}},
        {{u"prog"_s, u"--Objekt"_s, u"kunde"_s}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const StartOptions o = ScanStartOptions(c.args);
        EXPECT_EQ(o.data.objectName, c.objectName);
        EXPECT_EQ(o.data.sheet, c.sheet);
        EXPECT_EQ(o.data.separator, c.separator);
    }
}

TEST_F(Startup, FirstStartRecordsEtcAndCreatesTheTree) {
    const Group folders(SettingsFile::Shared, u"FOLDERS"_s);
    EXPECT_EQ(folders.readString(u"etc_folder"_s), env.path(u"appdata/Morvikan/etc/"_s));
    EXPECT_EQ(folders.readString(u"log_folder"_s), env.path(u"appdata/Morvikan/log/"_s));
    EXPECT_TRUE(platform::FolderExists(env.path(u"appdata/Morvikan/export/html/varer"_s)));
    EXPECT_TRUE(platform::FileExists(sharedFile()));
}

TEST_F(Startup, ASettingsFileInTheCurrentFolderIsRecordedAsEtc) {
    env.write(u"work/morvikan.ini"_s, "[STANDARD]\n");
    ASSERT_TRUE(env.restart());
    const Group folders(SettingsFile::Shared, u"FOLDERS"_s);
    EXPECT_EQ(folders.readString(u"etc_folder"_s), env.work() + u'/');
}

TEST_F(Startup, DebugWithoutLogToFileLogsNothing) {
    startWith("", {u"--debug"_s});
    EXPECT_FALSE(textfiles::LogEnabled());
    EXPECT_TRUE(textfiles::VerboseLog());
    EXPECT_EQ(textfiles::LogMessage(u"START: x"_s), -1);
    env.stop();
    EXPECT_TRUE(logFileMessages().isEmpty());
    env.start();
}

TEST_F(Startup, LoggingOptionsGiveStartLinesAndTheExitSummary) {
    startWith("LogToFile=1\nVerboseLogging=1\n", {u"--user"_s, u"ola"_s});
    EXPECT_TRUE(textfiles::VerboseLog());
    const QStringList start = LogMessagesOnly();
    ASSERT_EQ(start.size(), 4);
    EXPECT_EQ(start[0], u"START: "_s + platform::ProgramFilePath());
    EXPECT_EQ(start[1], u"INIFIL: "_s + sharedFile());
    EXPECT_EQ(start[2], u"BRUKER: OLA"_s);
    EXPECT_TRUE(start[3].startsWith(u"LOGIN: "_s));
    textfiles::LogMessage(u"ADVARSEL: passe på"_s);
    env.stop();
    QStringList end = logFileMessages().mid(4);
    EXPECT_EQ(end, (QStringList{u"ADVARSEL: passe på"_s, u"Oppdaterer "_s + sharedFile(),
                                u"AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler"_s}));

    // The next run adds its lines after these, without reading them; a hint gets a line of its
    // own at the end.
    const QStringList first = logFileMessages();
    ASSERT_TRUE(env.start());
    EXPECT_TRUE(LogMessagesOnly().first().startsWith(u"START: "_s));
    textfiles::LogMessage(u"HINT: et hint"_s);
    env.stop();
    EXPECT_EQ(logFileMessages().mid(0, first.size()), first);
    EXPECT_EQ(logFileMessages().last(), u"Det ble gitt 1 hint i programmet"_s);
    EXPECT_EQ(logFileMessages().count(u"AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler"_s), 1);
    env.start();
}

// Each option reaches its own switch, and the log holds them for the run: what the settings say
// later changes nothing.
TEST_F(Startup, TheLogHoldsTheSwitchesTheSettingsGaveAtTheStart) {
    using Switches = textfiles::LogSwitches;
    struct Case {
        QByteArray option;
        bool Switches::*field;
    };
    const Case cases[] = {{"LogToFile", &Switches::toFile},
                          {"VerboseLogging", &Switches::verbose},
                          {"ClearLogFileOnStartup", &Switches::clearOnStartup},
                          {"LogUnresolvedTokens", &Switches::unresolvedTokens}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.constData());
        startWith(c.option + "=1\n");
        for (const Case& other : cases)
            EXPECT_EQ(textfiles::GetLogSwitches().*other.field, &other == &c)
                << other.option.data();
        IniWriteBool(QString::fromLatin1(c.option), false);
        EXPECT_TRUE(textfiles::GetLogSwitches().*c.field);
    }
}

TEST_F(Startup, VerboseLoggingNeedsLogToFile) {
    startWith("VerboseLogging=1\n");
    EXPECT_FALSE(textfiles::VerboseLog());
    EXPECT_TRUE(LogMessagesOnly().isEmpty());
}

TEST_F(Startup, ClearLogFileOnStartupEmptiesTheLog) {
    env.stop();
    env.write(u"appdata/Morvikan/log/test_core.log"_s, "gammel linje\r\n");
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
              "[STANDARD]\nLogToFile=1\nClearLogFileOnStartup=1\n");
    ASSERT_TRUE(env.start());
    const QStringList lines = LogMessagesOnly();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], u" LOGGFIL TØMT (TextFile.ClearLog)."_s.mid(1));
    EXPECT_TRUE(lines[1].startsWith(u"START: "_s));
    EXPECT_FALSE(lines.contains(u"gammel linje"_s));
}

// The earlier runs' lines stay in the file, unread, with the log on or off; a run with the log
// off leaves the file as it was.
TEST_F(Startup, AnExistingLogIsKeptEvenWithLoggingOff) {
    env.stop();
    env.write(u"appdata/Morvikan/log/test_core.log"_s, "fra f\xF8r\r\n");
    ASSERT_TRUE(env.start());
    EXPECT_TRUE(textfiles::LogLines().isEmpty());
    env.stop();
    EXPECT_EQ(env.read(u"appdata/Morvikan/log/test_core.log"_s), QByteArray("fra f\xF8r\r\n"));
    env.start();
}
