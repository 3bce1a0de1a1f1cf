/*
 * Runs the settings layer through start, use and shutdown within the test process. The fixture
 * plays a new account: it stops the units, removes the folder and starts again. The tests then
 * change files, clock or user, restart, and compare what the read functions return with a separate
 * load of the file. Written values are held in memory until a flush or the stop, so a file to be
 * read at the next start is replaced while the units are stopped.
 */
#include "support/testenv.h"

#include "app/sharedunits.h"
#include "platform/platform.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "textfiles/textfil.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace kt_reg;

namespace {

class Settings : public UnitTest {
protected:
    // A first start on a new account.
    Settings() {
        // The stop comes first because it flushes the settings; done after the removal, it would
        // have no folder to write to.
        env.stop();
        env.setEnv("USERNAME", "kari");
        QDir(env.path(u"appdata/Morvikan"_s)).removeRecursively();
        env.start();
    }

    QString sharedFile() const { return env.path(u"appdata/Morvikan/etc/morvikan.ini"_s); }

    // Loads into a new object, so the checks see what reached the disk and not what the running
    // units hold in memory.
    IniFile onDisk(const QString& path) const {
        IniFile ini;
        ini.load(path);
        return ini;
    }

    void chmod(const QString& path, mode_t mode) const {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
};

// Compared as a list with the keys of the section, so their order in the file counts too.
const QStringList kHeaderKeys = {
    u"CREATED_TIME"_s,       u"CREATED_NAME"_s,       u"CREATED_PROGRAM"_s, u"CREATED_USER"_s,
    u"CREATED_INIVERSION"_s, u"MODIFIED_TIME"_s,      u"MODIFIED_NAME"_s,   u"MODIFIED_PROGRAM"_s,
    u"MODIFIED_USER"_s,      u"MODIFIED_INIVERSION"_s};

} // namespace

TEST_F(Settings, FirstStartCreatesAndStampsTheFile) {
    EXPECT_EQ(SettingsFileName(), sharedFile());
    EXPECT_EQ(SettingsFolder(), env.path(u"appdata/Morvikan/etc/"_s));
    const IniFile ini = onDisk(sharedFile());
    EXPECT_EQ(ini.keys(u"INI_SELF"_s), kHeaderKeys);
    const QString stamp = platform::LocalDateTimeText(TestTime());
    // On a first start, both groups must hold the same values. The user name is stored in
    // capitals: "kari" becomes "KARI".
    for (const char* prefix : {"CREATED_", "MODIFIED_"}) {
        SCOPED_TRACE(prefix);
        const QString p = QLatin1String(prefix);
        EXPECT_EQ(ini.value(u"INI_SELF"_s, p + u"TIME"_s), stamp);
        EXPECT_EQ(ini.value(u"INI_SELF"_s, p + u"NAME"_s), sharedFile());
        EXPECT_EQ(ini.value(u"INI_SELF"_s, p + u"PROGRAM"_s), platform::ProgramFilePath());
        EXPECT_EQ(ini.value(u"INI_SELF"_s, p + u"USER"_s), u"KARI"_s);
        EXPECT_EQ(ini.value(u"INI_SELF"_s, p + u"INIVERSION"_s), u"5.36"_s);
    }
    EXPECT_EQ(CurrentSection(), u"STANDARD"_s);
}

TEST_F(Settings, ALaterStartWritesOnlyTheModifiedKeys) {
    // Clock and user both change, so a CREATED key that was written again would show a new value.
    platform::SetClock([] { return TestTime().addDays(1); });
    ASSERT_TRUE(env.restart({u"--user"_s, u"ola"_s}));
    const IniFile ini = onDisk(sharedFile());
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"CREATED_TIME"_s), platform::LocalDateTimeText(TestTime()));
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"CREATED_USER"_s), u"KARI"_s);
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"MODIFIED_TIME"_s),
              platform::LocalDateTimeText(TestTime().addDays(1)));
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"MODIFIED_USER"_s), u"OLA"_s);
}

TEST_F(Settings, AFileInTheCurrentFolderIsUsedInPlace) {
    // The section is in small letters while the program asks for "STANDARD"; names are matched
    // without regard to case.
    env.write(u"work/morvikan.ini"_s, "; lokal\n[standard]\nEgen=1\n");
    ASSERT_TRUE(env.restart());
    EXPECT_EQ(SettingsFileName(), env.path(u"work/morvikan.ini"_s));
    EXPECT_EQ(SettingsFolder(), env.path(u"work/"_s));
    EXPECT_EQ(IniReadInteger(u"EGEN"_s), 1); // another letter case, the same section and key
    // The user's own file goes beside the shared file in use, hence work/KARI.INI and not the
    // folder under APPDATA.
    OpenUserSettings();
    IniWriteString(u"x"_s, u"y"_s);
    CloseUserSettings();
    EXPECT_TRUE(QFile::exists(env.path(u"work/KARI.INI"_s)));
    EXPECT_FALSE(env.read(u"work/morvikan.ini"_s).contains("; lokal")); // comments do not survive
}

TEST_F(Settings, UserNameComesFromOverrideLogonOrFallback) {
    EXPECT_EQ(CurrentUserName(), u"KARI"_s);
    ASSERT_TRUE(env.restart({u"--user"_s, u"Åse"_s}));
    EXPECT_EQ(CurrentUserName(), u"ÅSE"_s);
    // As long as one of these is set, it could supply a name. With all three gone,
    // CurrentUserName() falls back to "BRUKER", while LogonName() stays empty.
    for (const char* name : {"USERNAME", "USER", "LOGNAME"})
        env.unsetEnv(name);
    ASSERT_TRUE(env.restart());
    EXPECT_EQ(CurrentUserName(), u"BRUKER"_s);
    EXPECT_EQ(LogonName(), QString());
}

TEST_F(Settings, ValuesAreReadWithDefaults) {
    struct Case {
        const char* stored;
        int integer;
        bool boolean;
    };
    // The whole text must be a number: "12abc" gives 0, not 12. "0x" and "$" both start a
    // hexadecimal value, so "$ff" is 255, and "$FFFFFFFF" fills all 32 bits and reads as -1. The
    // decimal 2147483648 is one above the largest value and gives 0. A boolean is true for a
    // number other than 0, so the word "true" reads as false.
    const std::vector<Case> cases = {
        {"12", 12, true},
        {"-5", -5, true},
        {"0", 0, false},
        {"0x1F", 31, true},
        {"$ff", 255, true},
        {"$FFFFFFFF", -1, true},
        {"2147483647", 2147483647, true},
        {"2147483648", 0, false},
        {"abc", 0, false},
        {"12abc", 0, false},
        {"true", 0, false},
        {"", 0, false},
        {"0x", 0, false},
        {"$", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        IniWriteString(u"k"_s, QLatin1String(c.stored));
        EXPECT_EQ(IniReadInteger(u"k"_s), c.integer);
        // Written as "k" and read as "K": keys ignore case as well.
        EXPECT_EQ(IniReadBool(u"K"_s), c.boolean);
    }
    EXPECT_EQ(IniReadString(u"mangler"_s), QString());
    IniWriteBool(u"b"_s, true);
    EXPECT_EQ(IniReadString(u"b"_s), u"1"_s);
    IniWriteInteger(u"i"_s, -42);
    EXPECT_EQ(IniReadString(u"i"_s), u"-42"_s);
}

TEST_F(Settings, SectionScopePutsTheCurrentSectionBack) {
    SelectSection(u"EGEN"_s);
    {
        SectionScope scope(u"FOLDERS"_s);
        EXPECT_EQ(CurrentSection(), u"FOLDERS"_s);
    }
    EXPECT_EQ(CurrentSection(), u"EGEN"_s);
    // This call must leave the current section as it found it, or later reads would silently look
    // in the wrong one.
    morvikanpath(u"data"_s);
    EXPECT_EQ(CurrentSection(), u"EGEN"_s);
    ResetSection();
    EXPECT_EQ(CurrentSection(), u"STANDARD"_s);
}

TEST_F(Settings, AReadOnlyFileIsNeverWritten) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
              "[STANDARD]\nLogToFile=1\nVerboseLogging=1\n; merknad\n");
    chmod(sharedFile(), 0444);
    const QByteArray before = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    ASSERT_TRUE(env.start());
    IniWriteString(u"ny"_s, u"verdi"_s);
    // Skipping a write-protected file counts as success, so callers don't take it for a failed
    // save.
    EXPECT_TRUE(FlushSettings());
    // The warning belongs to the end of a run, so the run has to be ended before the log is read.
    env.restart();
    EXPECT_EQ(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), before);
    // The exit summary of the run before says so.
    const QByteArray log = env.read(u"appdata/Morvikan/log/test_core.log"_s);
    EXPECT_TRUE(log.contains("ADVARSEL: " + QFile::encodeName(sharedFile()) +
                             " er skrivebeskyttet og vil ikke bli lagret."))
        << log.constData();
}

TEST_F(Settings, AnUnreadableFileStopsTheStartAndIsLeftAlone) {
    QFile::remove(sharedFile());
    ASSERT_TRUE(QDir().mkpath(sharedFile())); // a folder where the file should be
    QString error;
    // The start must report failure and give the reason through error; the folder in the way has
    // to survive.
    EXPECT_FALSE(env.restart({}, &error));
    EXPECT_TRUE(error.startsWith(u"Kan ikke lese innstillingsfilen "_s + sharedFile()))
        << error.toStdString();
    EXPECT_TRUE(platform::FolderExists(sharedFile()));
}

TEST_F(Settings, AFailedFinalFlushIsLoggedAsACrash) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\nLogToFile=1\n");
    ASSERT_TRUE(env.start());
    // The final flush now has nowhere to write. The log lies in a sibling folder, so the failure
    // can still be recorded there.
    ASSERT_TRUE(QDir(env.path(u"appdata/Morvikan/etc"_s)).removeRecursively());
    env.restart();
    const QByteArray log = env.read(u"appdata/Morvikan/log/test_core.log"_s);
    EXPECT_TRUE(log.contains("INI-CRASH i KT_REG: " + QFile::encodeName(sharedFile())))
        << log.constData();
}

TEST_F(Settings, AFullDiskNeverLeavesAHalfWrittenFile) {
    const QString etc = env.path(u"appdata/Morvikan/etc"_s);
    const QByteArray etcPath = QFile::encodeName(etc);
    // A small disk of its own can be filled without touching the real one. Mounting needs rights
    // that the tests may not have, hence the skip.
    if (::mount("tmpfs", etcPath.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Unmounts on leaving the test, also when an ASSERT returns early. MNT_DETACH works even while
    // a file there is open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{etcPath};

    // The mount hides the earlier settings file, so a restart is needed to create one on the small
    // disk.
    ASSERT_TRUE(env.restart());
    const QByteArray before = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    ASSERT_FALSE(before.isEmpty());
    // Fill the disk, then ask for more than is left.
    QFile filler(etc + u"/filler"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // write() may only fill a buffer, so the full disk can show first in flush(); the loop ends
    // when either fails.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    IniWriteString(u"stor"_s, QString(32 * 1024, u'x'));
    textfil::SetLogEnabled(true);
    EXPECT_FALSE(FlushSettings());
    EXPECT_EQ(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), before);
    EXPECT_TRUE(LogMessagesOnly().last().startsWith(u"ADVARSEL: Kan ikke lagre "_s + sharedFile()));
    // The stop tries to save once more and fails again; the old content must survive that too.
    StopSharedUnits();
    EXPECT_EQ(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), before);
    // Started again so that the units are running when the fixture is taken down.
    StartSharedUnits();
}
