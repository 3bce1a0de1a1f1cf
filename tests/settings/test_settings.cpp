#include "support/faultyfile.h"
#include "support/normaluser.h"
#include "support/testenv.h"

#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/names.h"
#include "platform/platform.h"
#include "runtime/sharedunits.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

class Settings : public UnitTest {
protected:
    // A first start on a new account.
    Settings() {
        env.stop();
        env.setEnv("USERNAME", "kari");
        QDir(env.path(u"appdata/Morvikan"_s)).removeRecursively();
        env.start();
    }

    QString sharedFile() const { return env.path(u"appdata/Morvikan/etc/morvikan.ini"_s); }

    IniFile onDisk(const QString& path) const {
        IniFile ini;
        ini.load(path);
        return ini;
    }

    void chmod(const QString& path, mode_t mode) const {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
};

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
    const auto nextDay = platform::Clock().replace([] { return TestTime().addDays(1); });
    ASSERT_TRUE(env.restart({u"--user"_s, u"ola"_s}));
    const IniFile ini = onDisk(sharedFile());
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"CREATED_TIME"_s), platform::LocalDateTimeText(TestTime()));
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"CREATED_USER"_s), u"KARI"_s);
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"MODIFIED_TIME"_s),
              platform::LocalDateTimeText(TestTime().addDays(1)));
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"MODIFIED_USER"_s), u"OLA"_s);
}

// Whether the file was there is known from reading it: a look that fails on its own does not
// make an old file new.
TEST_F(Settings, AFailingLookAtTheFileDoesNotStampItAsNew) {
    env.stop();
    const auto nextDay = platform::Clock().replace([] { return TestTime().addDays(1); });
    const QByteArray name = QFile::encodeName(sharedFile());
    const auto failingStat = platform::FileSystem().replace([&] {
        platform::FileCalls calls = platform::FileSystem().get();
        const auto real = calls.stat;
        calls.stat = [real, name](const char* path, struct stat* info) {
            if (name == path) {
                errno = EIO;
                return -1;
            }
            return real(path, info);
        };
        return calls;
    }());
    ASSERT_TRUE(env.start());
    env.stop();
    const IniFile ini = onDisk(sharedFile());
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"CREATED_TIME"_s), platform::LocalDateTimeText(TestTime()));
    EXPECT_EQ(ini.value(u"INI_SELF"_s, u"MODIFIED_TIME"_s),
              platform::LocalDateTimeText(TestTime().addDays(1)));
}

TEST_F(Settings, AFileInTheCurrentFolderIsUsedInPlace) {
    env.write(u"work/morvikan.ini"_s, "; lokal\n[standard]\nEgen=1\n");
    ASSERT_TRUE(env.restart());
    EXPECT_EQ(SettingsFileName(), env.path(u"work/morvikan.ini"_s));
    EXPECT_EQ(SettingsFolder(), env.path(u"work/"_s));
    EXPECT_EQ(IniReadInteger(u"EGEN"_s), 1); // another letter case, the same section and key
    OpenUserSettings();
    IniWriteString(u"x"_s, u"y"_s);
    CloseUserSettings();
    EXPECT_TRUE(QFile::exists(env.path(u"work/KARI.INI"_s)));
    EXPECT_FALSE(env.read(u"work/morvikan.ini"_s).contains("; lokal")); // comments do not survive
}

// A settings file in the working folder steers the run (its folders, the clean-up of temporary
// files) only when no other user controls it: it belongs to the running user or to root, and so
// does its folder, which not every user may change unless it is sticky. Otherwise it is passed
// over with one warning, left as it was, and the settings in the application-data folder are used.
TEST_F(Settings, AFileInTheCurrentFolderIsUsedOnlyWhenNoOtherUserControlsIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user's need root to make";
    constexpr uid_t kNobody = 65534;
    const QString here = env.path(u"work/morvikan.ini"_s);
    const QByteArray native = QFile::encodeName(here);
    const QByteArray work = QFile::encodeName(env.work());
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool link;       // the file is a link of fileOwner's to a file of root's
        QString refusal; // empty when used
    };
    const std::vector<Case> cases = {
        {"the running user's file in their folder", 0755, 0, 0, false, {}},
        {"another user's file in a shared folder", 01777, 0, kNobody, false,
         u"filen "_s + here + u" i en felles mappe tilhører en annen bruker"_s},
        {"the running user's file in a shared folder", 01777, 0, 0, false, {}},
        {"the running user's file in a folder every user may write", 0777, 0, 0, false,
         u"mappen "_s + env.work() + u" kan endres av alle brukere"_s},
        {"the running user's file in another user's folder", 0755, kNobody, 0, false,
         u"mappen "_s + env.work() + u" tilhører en annen bruker"_s},
        {"a folder shared with a group", 02775, 0, 0, false, {}},
        {"another user's file in their own folder", 0755, kNobody, kNobody, false,
         u"mappen "_s + env.work() + u" tilhører en annen bruker"_s},
        {"another user's link to a file of root's", 0755, 0, kNobody, true,
         u"lenken "_s + here + u" tilhører en annen bruker og blir ikke fulgt"_s},
    };
    const QByteArray foreign = "[STANDARD]\r\nEgen=1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.stop();
        QFile::remove(here);
        const QString target = c.link ? env.write(u"roots.ini"_s, foreign) : here;
        if (c.link)
            ASSERT_TRUE(QFile::link(target, here));
        else
            env.write(u"work/morvikan.ini"_s, foreign);
        ASSERT_EQ(::lchown(native.constData(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chown(work.constData(), c.folderOwner, c.folderOwner), 0);
        chmod(env.work(), c.folderMode);
        env.errors.clear();
        ASSERT_TRUE(env.start());
        const bool used = c.refusal.isEmpty();
        EXPECT_EQ(SettingsFileName(), used ? here : sharedFile());
        EXPECT_EQ(IniReadBool(u"Egen"_s), used);
        EXPECT_EQ(env.errors, used ? QStringList()
                                   : QStringList{u"ADVARSEL: Bruker ikke "_s + here + u" ("_s +
                                                 c.refusal + u"); bruker "_s + sharedFile()});
        IniWriteString(u"Ny"_s, u"x"_s);
        env.stop();
        EXPECT_EQ(QFile(target).size() == foreign.size(), !used) << "written over";
        ASSERT_EQ(::chown(work.constData(), 0, 0), 0);
        chmod(env.work(), 0755);
        env.start();
    }
}

TEST_F(Settings, UserNameComesFromOverrideLogonOrFallback) {
    EXPECT_EQ(CurrentUserName(), u"KARI"_s);
    ASSERT_TRUE(env.restart({u"--user"_s, u"Åse"_s}));
    EXPECT_EQ(CurrentUserName(), u"ÅSE"_s);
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
        EXPECT_EQ(IniReadBool(u"K"_s), c.boolean);
    }
    EXPECT_EQ(IniReadString(u"mangler"_s), QString());
    IniWriteBool(u"b"_s, true);
    EXPECT_EQ(IniReadString(u"b"_s), u"1"_s);
    IniWriteInteger(u"i"_s, -42);
    EXPECT_EQ(IniReadString(u"i"_s), u"-42"_s);
}

TEST_F(Settings, AGroupLeavesTheCurrentSectionAlone) {
    SelectSection(u"EGEN"_s);
    const Group folders(SettingsFile::Shared, u"FOLDERS"_s);
    folders.writeString(u"x_folder"_s, u"/x/"_s);
    EXPECT_EQ(folders.readString(u"x_folder"_s), u"/x/"_s);
    EXPECT_EQ(IniReadString(u"x_folder"_s), QString()) << "written to FOLDERS only";
    EXPECT_EQ(CurrentSection(), u"EGEN"_s);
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
    EXPECT_TRUE(FlushSettings());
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
    EXPECT_FALSE(env.restart({}, &error));
    EXPECT_TRUE(error.startsWith(u"Kan ikke lese innstillingsfilen "_s + sharedFile()))
        << error.toStdString();
    EXPECT_TRUE(platform::FolderExists(sharedFile()));
}

TEST_F(Settings, AFailedFinalFlushIsLoggedAsACrash) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\nLogToFile=1\n");
    ASSERT_TRUE(env.start());
    IniWriteString(u"Farge"_s, u"gul"_s); // something to save
    ASSERT_TRUE(QDir(env.path(u"appdata/Morvikan/etc"_s)).removeRecursively());
    env.restart();
    const QByteArray log = env.read(u"appdata/Morvikan/log/test_core.log"_s);
    EXPECT_TRUE(log.contains("INI-CRASH i KT_REG: " + QFile::encodeName(sharedFile())))
        << log.constData();
}

TEST_F(Settings, AFullDiskNeverLeavesAHalfWrittenFile) {
    ASSERT_TRUE(env.restart());
    const QByteArray before = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    ASSERT_FALSE(before.isEmpty());
    IniWriteString(u"stor"_s, QString(32 * 1024, u'x'));
    textfiles::SetLogEnabled(true);
    FaultyFile full(sharedFile(), {.writeFailsAfter = 4096, .error = ENOSPC});
    EXPECT_FALSE(FlushSettings());
    EXPECT_EQ(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), before);
    EXPECT_EQ(LogMessagesOnly().last(), u"ADVARSEL: Kan ikke lagre "_s + sharedFile() + u": "_s +
                                            platform::ErrorText(ENOSPC));
    static_cast<void>(runtime::StopSharedUnits()); // the last flush fails the same way
    EXPECT_EQ(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), before);
    EXPECT_EQ(QDir(env.path(u"appdata/Morvikan/etc"_s)).entryList(QDir::Files),
              QStringList{u"morvikan.ini"_s});
    static_cast<void>(runtime::StartSharedUnits(CommandLineOptions()));
}

namespace {

// The bytes of a file, also one whose owner read bit is cleared (the owner may always put it
// back, and does so only for the moment of reading).
QByteArray bytesOf(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return "<missing>";
    ::chmod(native.constData(), st.st_mode | S_IRUSR);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
    ::chmod(native.constData(), st.st_mode & 07777);
    return bytes;
}

// Makes the file the current user's own, so that its mode can be changed: a file written in a
// run as root belongs to root.
void takeOver(const QString& path) {
    const QByteArray bytes = bytesOf(path);
    QFile::remove(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A run with a new tree of the running user's own below the folder the test opened to every user:
// a folder every user may change is no place for anyone's settings.
void startInOwnTree(TestEnv& env) {
    env.stop();
    const QString appData = env.path(u"appdata-"_s + QString::number(::geteuid()));
    QDir(appData).removeRecursively();
    env.setEnv("APPDATA", QFile::encodeName(appData));
    env.start();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QStringList warningsAbout(const QString& path, qsizetype since) {
    return LogMessagesOnly().mid(since).filter(u"ADVARSEL: Kan ikke lese "_s + path + u": "_s);
}

} // namespace

// A personal file that exists but cannot be read holds what this program does not know, a sibling
// program's window among it: it is never written over, the run goes on, and one line says why.
TEST_F(Settings, AnUnreadablePersonalFileIsNeverWrittenOver) {
    const QByteArray sibling = "[VINDU-Regnskapform]\r\nLeft=10\r\n";
    struct Case {
        const char* what;
        bool folder; // a folder in the file's place, else a file its owner may not read
    };
    for (const Case& c :
         {Case{"owner may not read it", false}, Case{"a folder in its place", true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(AsEveryUser(env.path(QString()), [&] {
            startInOwnTree(env);
            const QString personal = SettingsFolder() + u"KARI.INI"_s;
            textfiles::SetLogEnabled(true);
            const qsizetype logged = LogMessagesOnly().size();
            QDir(personal).removeRecursively();
            QFile::remove(personal);
            if (c.folder) {
                QDir().mkpath(personal + u"/inni"_s);
            } else {
                writeFile(personal, sibling);
                ::chmod(QFile::encodeName(personal).constData(), 0200);
            }
            for (int round = 0; round < 2; ++round) {
                OpenUserSettings();
                Group(SettingsFile::Personal, u"VINDU-Fletteform"_s).writeInteger(u"Left"_s, 5);
                CloseUserSettings();
            }
            const bool kept =
                c.folder ? QDir(personal + u"/inni"_s).exists() : bytesOf(personal) == sibling;
            return Check(kept, "the file was written over") &&
                   Check(warningsAbout(personal, logged).size() == 1, "one warning line") &&
                   Check(CurrentSection() == u"STANDARD"_s, "the section is put back");
        }));
    }
}

// The shared file turning unreadable during a run: what is in memory stays in use and the file
// is not written again.
TEST_F(Settings, ASharedFileThatTurnsUnreadableIsNeverWrittenOver) {
    EXPECT_TRUE(AsEveryUser(env.path(QString()), [&] {
        startInOwnTree(env);
        const QString sharedFile = SettingsFileName();
        textfiles::SetLogEnabled(true);
        IniWriteString(u"Farge"_s, u"gul"_s);
        static_cast<void>(FlushSettings());
        takeOver(sharedFile);
        ::chmod(QFile::encodeName(sharedFile).constData(), 0200);
        const QByteArray before = bytesOf(sharedFile);

        OpenUserSettings();
        CloseUserSettings(); // reads the shared file back, and cannot
        const bool inMemory = IniReadString(u"Farge"_s) == u"gul"_s;
        IniWriteString(u"Ny"_s, u"x"_s);
        morvikanpath(u"data"_s); // each resolution flushes
        env.stop();
        const bool kept = bytesOf(sharedFile) == before;
        ::chmod(QFile::encodeName(sharedFile).constData(), 0644);
        env.start();
        return Check(inMemory, "the values in memory") && Check(kept, "the file was written");
    }));
}

TEST_F(Settings, PathsOutsideWindows1252AreStoredWhole) {
    const QString appData = env.path(u"\u0142\u00F3d\u017A"_s); // łódź
    env.stop();
    env.setEnv("APPDATA", QFile::encodeName(appData));
    ASSERT_TRUE(env.start());
    const QString shared = appData + u"/Morvikan/etc/morvikan.ini"_s;
    EXPECT_TRUE(bytesOf(shared).startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(env.restart());
    EXPECT_EQ(SettingsFileName(), shared);
    EXPECT_EQ(morvikanpath(u"data\\docs"_s), appData + u"/Morvikan/data/docs/"_s);
    EXPECT_EQ(Group(SettingsFile::Shared, u"FOLDERS"_s).readString(u"etc_folder"_s),
              appData + u"/Morvikan/etc/"_s);
    // Nothing was made where a "?" would have led.
    EXPECT_EQ(QDir(env.path(QString())).entryList({u"*[?]*"_s}, QDir::Dirs), QStringList());
}

TEST_F(Settings, TheUserNameIsUpperCasedLetterByLetterAndShutdownEmptiesTheTexts) {
    ASSERT_TRUE(env.restart({u"--user"_s, u"stra\u00DFe"_s}));
    EXPECT_EQ(CurrentUserName(), u"STRA\u00DFE"_s);
    env.stop();
    EXPECT_EQ(SettingsFileName(), QString());
    EXPECT_EQ(SettingsFolder(), QString());
    EXPECT_EQ(PrintTitle(), QString());
    EXPECT_EQ(UserOverride(), QString());
    ASSERT_TRUE(env.start());
    EXPECT_EQ(PrintTitle(), u"utskrift"_s); // a new start begins afresh
}

// Settings and log kept elsewhere by links (a chain for the settings): a run writes both files
// where the links lead and leaves every link in place.
TEST_F(Settings, LinkedSettingsAndLogStayLinked) {
    const QString log = env.path(u"appdata/Morvikan/log/test_core.log"_s);
    env.stop();
    env.write(u"elsewhere/ekte.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    env.write(u"elsewhere/ekte.log"_s, "");
    QFile::remove(sharedFile());
    QFile::remove(log);
    ASSERT_TRUE(QFile::link(env.path(u"elsewhere/ekte.ini"_s), env.path(u"elsewhere/mellom"_s)));
    ASSERT_TRUE(QFile::link(env.path(u"elsewhere/mellom"_s), sharedFile()));
    ASSERT_TRUE(QFile::link(env.path(u"elsewhere/ekte.log"_s), log));
    ASSERT_TRUE(env.start());
    IniWriteString(u"Farge"_s, u"gul"_s);
    env.stop();
    for (const QString& link : {sharedFile(), env.path(u"elsewhere/mellom"_s), log})
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_TRUE(env.read(u"elsewhere/ekte.ini"_s).contains("Farge=gul"));
    EXPECT_TRUE(env.read(u"elsewhere/ekte.log"_s).contains("START: "));
    env.start();
}

// Another program of the family writes the shared and the personal file while this one runs: its
// section, its recent file, its window and its stamp stay through every flush of this run, and
// this run's own writes land on top.
TEST_F(Settings, ASiblingsWritesSurviveThisRunsFlushes) {
    const QString personal = env.path(u"appdata/Morvikan/etc/KARI.INI"_s);
    IniFile sibling;
    ASSERT_TRUE(sibling.load(sharedFile()));
    sibling.setValue(u"REGNSKAP"_s, u"Firma_Navn"_s, u"Fjord AS"_s);
    sibling.setValue(u".xml"_s, u"SISTEFIL1"_s, u"/data/b.xml"_s);
    sibling.setValue(u"INI_SELF"_s, u"MODIFIED_PROGRAM"_s, u"/usr/bin/regnskap"_s);
    ASSERT_TRUE(sibling.save(sharedFile()));

    IniWriteString(u"Egen"_s, u"1"_s);
    morvikanpath(u"data"_s); // flushes
    OpenUserSettings();
    IniFile siblingWindow;
    ASSERT_TRUE(siblingWindow.load(personal));
    siblingWindow.setValue(u"VINDU-Regnskapform"_s, u"Left"_s, u"10"_s);
    ASSERT_TRUE(siblingWindow.save(personal));
    Group(SettingsFile::Personal, u"VINDU-Fletteform"_s).writeInteger(u"Left"_s, 5);
    CloseUserSettings();
    // What the sibling wrote is read back with the shared file.
    EXPECT_EQ(Group(SettingsFile::Shared, u".XML"_s).readString(u"SISTEFIL1"_s), u"/data/b.xml"_s);
    env.stop();

    const IniFile shared = onDisk(sharedFile());
    EXPECT_EQ(shared.value(u"REGNSKAP"_s, u"Firma_Navn"_s), u"Fjord AS"_s);
    EXPECT_EQ(shared.value(u".xml"_s, u"SISTEFIL1"_s), u"/data/b.xml"_s);
    EXPECT_EQ(shared.value(u"INI_SELF"_s, u"MODIFIED_PROGRAM"_s), u"/usr/bin/regnskap"_s)
        << "written after this run's stamp had landed";
    EXPECT_EQ(shared.value(u"STANDARD"_s, u"Egen"_s), u"1"_s);
    EXPECT_EQ(shared.value(u"FOLDERS"_s, u"data_folder"_s), env.path(u"appdata/Morvikan/data/"_s));
    const IniFile windows = onDisk(personal);
    EXPECT_EQ(windows.value(u"VINDU-Regnskapform"_s, u"Left"_s), u"10"_s);
    EXPECT_EQ(windows.value(u"VINDU-Fletteform"_s, u"Left"_s), u"5"_s);
    env.start();
}

// A sibling that empties the shared file while this run is under way keeps its deletions: the
// flushes of this run write only what it wrote itself, never the keys it read at its start.
TEST_F(Settings, ASiblingThatEmptiedTheFileKeepsItEmptied) {
    IniWriteString(u"Farge"_s, u"gul"_s);
    ASSERT_TRUE(FlushSettings());
    ASSERT_TRUE(onDisk(sharedFile()).contains(u"INI_SELF"_s, u"CREATED_TIME"_s));
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "; tømt av søsken\r\n");
    morvikanpath(u"data"_s); // flushes
    IniWriteString(u"Etter"_s, u"1"_s);
    env.stop();
    const IniFile after = onDisk(sharedFile());
    EXPECT_FALSE(after.contains(u"INI_SELF"_s, u"CREATED_TIME"_s));
    EXPECT_FALSE(after.contains(u"STANDARD"_s, u"Farge"_s));
    EXPECT_FALSE(after.contains(u"FOLDERS"_s, u"log_folder"_s));
    EXPECT_EQ(after.value(u"FOLDERS"_s, u"data_folder"_s), env.path(u"appdata/Morvikan/data/"_s));
    EXPECT_EQ(after.value(u"STANDARD"_s, u"Etter"_s), u"1"_s);
    env.start();
}

// A save that cannot have the lock (a sibling hung while holding it) goes on without it after a
// bounded wait, and one log line says so.
TEST_F(Settings, ASaveWithoutTheLockGoesOnAndSaysSo) {
    textfiles::SetLogEnabled(true);
    const platform::FolderLock sibling(sharedFile(), platform::LockKind::Exclusive, {});
    ASSERT_TRUE(sibling.held());
    std::chrono::milliseconds waited{0};
    auto calls = platform::FileSystem().get();
    calls.pause = [&](std::chrono::milliseconds span) { waited += span; };
    const auto noWaiting = platform::FileSystem().replace(calls);
    for (int i = 0; i < 2; ++i) {
        IniWriteString(u"Runde"_s, QString::number(i));
        EXPECT_TRUE(FlushSettings());
    }
    EXPECT_EQ(waited, 2 * platform::kSaveLockWait);
    EXPECT_EQ(onDisk(sharedFile()).value(u"STANDARD"_s, u"Runde"_s), u"1"_s);
    const QStringList said =
        LogMessagesOnly().filter(u"ADVARSEL: Kan ikke låse mappen til "_s + sharedFile());
    ASSERT_EQ(said.size(), 1) << "once per file";
    EXPECT_TRUE(said.first().endsWith(u"); lagrer uten lås"_s)) << said.first().toStdString();
}

// A folder name that is no valid UTF-8 (APPDATA=/home/Bj\xF8rg) is stored byte for byte, so the
// folder keys lead back to their folders at the next start.
TEST_F(Settings, NamesThatAreNoUtf8AreStoredByteForByte) {
    const QByteArray raw = QFile::encodeName(env.path(QString())) + "/Bj\xF8rg";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    const QString appData = platform::DecodeName(raw);
    env.stop();
    env.setEnv("APPDATA", raw);
    ASSERT_TRUE(env.start());
    ASSERT_EQ(SettingsFileName(), appData + u"/Morvikan/etc/morvikan.ini"_s);
    morvikanpath(u"tmp"_s);
    env.stop();
    const platform::Result<QByteArray> read =
        platform::ReadWholeFile(appData + u"/Morvikan/etc/morvikan.ini"_s);
    ASSERT_TRUE(read.ok());
    const QByteArray& bytes = *read;
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    for (const QByteArray& line :
         {"CREATED_NAME=" + raw + "/Morvikan/etc/morvikan.ini\r\n",
          "MODIFIED_NAME=" + raw + "/Morvikan/etc/morvikan.ini\r\n",
          "etc_folder=" + raw + "/Morvikan/etc/\r\n", "tmp_folder=" + raw + "/Morvikan/tmp/\r\n",
          "log_folder=" + raw + "/Morvikan/log/\r\n"})
        EXPECT_TRUE(bytes.contains(line)) << line.constData() << "\n" << bytes.constData();
    ASSERT_TRUE(env.start());
    EXPECT_EQ(Group(SettingsFile::Shared, u"FOLDERS"_s).readString(u"tmp_folder"_s),
              appData + u"/Morvikan/tmp/"_s);
    EXPECT_TRUE(platform::FolderExists(morvikanpath(u"tmp"_s)));
}
