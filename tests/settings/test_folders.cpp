/*
 * Checks how a folder name becomes a path, when that path is created on disk and what ends up in
 * the FOLDERS section of the shared settings. Each test sets a folder, or leaves it unset,
 * resolves it through morvikanpath, LogFolder or a start of the program, then compares the
 * returned path, the disk, the log and the recorded value. Log and settings are shared state that
 * builds up within a test, so the message counts depend on the order of the calls. The last test
 * also moves the process to another current folder and has to move it back.
 */
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/platform.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

class Folders : public UnitTest {
protected:
    // The tests read folder creation and refusals from the log, so it must be on before the first
    // call.
    Folders() { textfiles::SetLogEnabled(true); }
    QString base() const { return env.path(u"appdata/Morvikan/"_s); }
    // Reads the file from disk into a fresh store, so a value still waiting for a flush does not
    // show up here; recorded() asks the running settings instead.
    QString storedKey(const QString& key) const {
        IniFile ini;
        ini.load(SettingsFileName());
        return ini.value(u"FOLDERS"_s, key);
    }
    QString recorded(const QString& name) {
        return Group(SettingsFile::Shared, u"FOLDERS"_s).readString(name + u"_folder"_s);
    }
};

} // namespace

TEST_F(Folders, ResolvingCreatesAMissingFolderInsideTheTreeOnce) {
    const QString expected = base() + u"data/maler/"_s;
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(morvikanpath(u"data\\maler"_s), expected);
    EXPECT_TRUE(platform::FolderExists(expected));
    EXPECT_EQ(LogMessagesOnly(),
              QStringList{u"kt_reg.morvikanpath(data\\maler): Lager mappen "_s + expected});
    // The key keeps the backslash of the name as it was passed in, while the value is the resolved
    // path with forward slashes and a closing one.
    EXPECT_EQ(storedKey(u"data\\maler_folder"_s), expected); // flushed at once

    EXPECT_EQ(morvikanpath(u"data\\maler"_s), expected);
    EXPECT_EQ(textfiles::LogLines().size(), 1); // found this time: nothing logged
}

TEST_F(Folders, FoldersOutsideTheTreeAndBinAreNeverCreated) {
    const QString outside = env.path(u"annet/sted"_s);
    SetFolder(u"eksport"_s, outside); // recorded with its separator
    EXPECT_EQ(recorded(u"eksport"_s), outside + u'/');
    EXPECT_EQ(morvikanpath(u"eksport"_s), outside + u'/');
    EXPECT_FALSE(QFileInfo::exists(outside));

    // An empty path clears the record, so the name resolves to its default under base(). Though
    // inside the tree, bin is still not created.
    SetFolder(u"bin"_s, QString()); // start-up recorded the program's folder there
    EXPECT_EQ(morvikanpath(u"bin"_s), base() + u"bin/"_s);
    EXPECT_FALSE(QFileInfo::exists(base() + u"bin"_s));
    EXPECT_TRUE(textfiles::LogLines().isEmpty());

    EXPECT_EQ(morvikanpath(QString()), base());
    // Empty stays empty: a separator added here would turn "no folder" into the root "/".
    SetFolder(u"tom"_s, QString());
    EXPECT_EQ(recorded(u"tom"_s), QString());
}

TEST_F(Folders, AStoredPathGetsItsSeparatorBack) {
    const QString existing = env.path(u"work"_s);
    // Written past SetFolder, which would have added the separator, so that resolving has to add
    // it and store the corrected path.
    Group(SettingsFile::Shared, u"FOLDERS"_s).writeString(u"arbeid_folder"_s, existing);
    EXPECT_EQ(morvikanpath(u"arbeid"_s), existing + u'/');
    EXPECT_EQ(storedKey(u"arbeid_folder"_s), existing + u'/');
}

TEST_F(Folders, InstallingCreatesTheTreeInOrderAndRecordsIt) {
    // A fresh APPDATA means the start finds no tree and has to build it.
    env.setEnv("APPDATA", QFile::encodeName(env.path(u"ny"_s)));
    ASSERT_TRUE(env.restart({u"-install"_s}));
    const QString root = env.path(u"ny/Morvikan/"_s);
    QStringList created;
    for (const QString& line : LogMessagesOnly()) {
        // The prefix is 17 characters long, its closing blank included; cutting it and then the
        // root leaves "data/lager" of ".../ny/Morvikan/data/lager". The order of the lines is
        // kept, as a parent must be made before its children.
        if (line.startsWith(u"Oppretter mappen "_s))
            created.append(line.mid(17).remove(0, root.size()));
    }
    const QStringList expected = {u"archive"_s,       u"backup"_s,        u"data"_s,
                                  u"data/solvarde"_s, u"data/regnskap"_s, u"data/lager"_s,
                                  u"data/docs"_s,     u"data/kasse"_s,    u"etc"_s,
                                  u"export"_s,        u"export/xml"_s,    u"export/pdf"_s,
                                  u"export/csv"_s,    u"export/html"_s,   u"export/html/varer"_s,
                                  u"import"_s,        u"images"_s,        u"spool"_s,
                                  u"tmp"_s,           u"xml"_s,           u"log"_s,
                                  u"maler"_s,         u"maler/docs"_s,    u"maler/rapporter"_s};
    // "etc" already holds the settings file, so it is the one folder not created here.
    QStringList withoutEtc = expected;
    withoutEtc.removeAll(u"etc"_s);
    EXPECT_EQ(created, withoutEtc);
    EXPECT_EQ(recorded(u"data\\docs"_s), root + u"data/docs/"_s);
    EXPECT_EQ(recorded(u"maler\\rapporter"_s), root + u"maler/rapporter/"_s);
    const QString programFolder = QFileInfo(platform::ProgramFilePath()).absolutePath();
    EXPECT_EQ(recorded(u"bin"_s), programFolder + u'/');
    // cleanPath resolves the ".." and leaves no closing slash, so a program in /x/bin gives /x/doc
    // and the separator is added after it.
    EXPECT_EQ(recorded(u"doc"_s), QDir::cleanPath(programFolder + u"/../doc"_s) + u'/');

    // A second time every folder exists: one error line each, and nothing changes.
    textfiles::SetLogEnabled(true);
    // Only the difference counts, so errors logged earlier do not matter. All 24 folders fail this
    // time, "etc" included.
    const int before = textfiles::ErrorCount();
    InstallFolders();
    EXPECT_EQ(textfiles::ErrorCount() - before, expected.size());
    EXPECT_TRUE(LogMessagesOnly().contains(u"FEIL: [mkdirsafe:183] kan ikke opprette mappen "_s +
                                           root + u"maler/docs"_s));
}

// Only the last level is attempted: "finnes" is missing, so "ikke" cannot be made. The bracketed
// number tells the causes apart, 3 for a missing parent and 183 above for a folder that already
// exists.
TEST_F(Folders, MkdirSafeReportsAMissingParent) {
    mkdirsafe(env.path(u"finnes/ikke"_s));
    EXPECT_EQ(LogMessagesOnly(), QStringList{u"FEIL: [mkdirsafe:3] kan ikke opprette mappen "_s +
                                             env.path(u"finnes/ikke"_s)});
}

// A recorded log folder that does not exist is neither used nor created, and the default replaces
// it in the settings as well.
TEST_F(Folders, TheLogFolderFallsBackToItsDefault) {
    SetFolder(u"log"_s, env.path(u"borte/log"_s));
    EXPECT_EQ(LogFolder(), base() + u"log/"_s);
    EXPECT_FALSE(QFileInfo::exists(env.path(u"borte"_s)));
    EXPECT_EQ(recorded(u"log"_s), base() + u"log/"_s);
}

// A line break cannot stand in a line of the settings file: the rest of the name would come back
// as a key or a section of its own. Such a folder is refused with a log line and its usual place
// recorded; any other value with a line break is refused the same way.
TEST_F(Folders, ANameWithALineBreakIsRefusedAndTheUsualPlaceRecorded) {
    // Written out raw, this name would open a STANDARD section and set LogToFile there, which the
    // check on the reloaded file at the end would find.
    const QString odd = env.path(u"a\n[STANDARD]\nLogToFile=0\rb"_s);
    SetFolder(u"eksport"_s, odd);
    EXPECT_EQ(recorded(u"eksport"_s), base() + u"eksport/"_s);
    ASSERT_EQ(LogMessagesOnly().size(), 1);
    // The breaks are logged as the two characters \n or \r, which keeps the warning on one line.
    // The slash after "b" shows that the separator was added before the name was refused.
    EXPECT_EQ(LogMessagesOnly().first(),
              u"ADVARSEL: Mappen eksport har linjeskift i navnet og kan ikke lagres: "_s +
                  env.path(u"a\\n[STANDARD]\\nLogToFile=0\\rb/; bruker "_s) + base() +
                  u"eksport/"_s);

    const Group standard(SettingsFile::Shared, u"STANDARD"_s);
    // One break in a value, then one in a key: each write is refused with its own warning, which
    // makes three with the folder's.
    standard.writeString(u"Notat"_s, u"en\r\nLogToFile=0"_s);
    standard.writeString(u"ny\nnøkkel"_s, u"1"_s);
    EXPECT_EQ(standard.readString(u"Notat"_s), QString());
    EXPECT_EQ(LogMessagesOnly().size(), 3);
    EXPECT_TRUE(LogMessagesOnly().at(1).startsWith(u"ADVARSEL: Linjeskift kan ikke lagres i "_s +
                                                   SettingsFileName() +
                                                   u": [STANDARD] Notat=en\\r\\nLogToFile=0"_s));
    EXPECT_TRUE(FlushSettings());
    IniFile ini;
    ASSERT_TRUE(ini.load(SettingsFileName()));
    EXPECT_EQ(ini.value(u"STANDARD"_s, u"LogToFile"_s), QString()) << "nothing slipped in";
    EXPECT_EQ(ini.value(u"FOLDERS"_s, u"eksport_folder"_s), base() + u"eksport/"_s);
}

// The settings file in a current folder whose name holds a line break: the run goes on with it,
// and the "etc" folder is recorded at its usual place.
TEST_F(Folders, ASettingsFolderWithALineBreakIsRecordedAtItsUsualPlace) {
    env.mkdir(u"work/ny\nlinje"_s);
    env.write(u"work/ny\nlinje/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    // The settings file is chosen at start, so the program is stopped before the current folder
    // changes and started again inside it.
    env.stop();
    QDir::setCurrent(env.path(u"work/ny\nlinje"_s));
    ASSERT_TRUE(env.start());
    EXPECT_EQ(SettingsFileName(), env.path(u"work/ny\nlinje/morvikan.ini"_s));
    EXPECT_EQ(storedKey(u"etc_folder"_s), base() + u"etc/"_s);
    // The current folder belongs to the whole process; going back and starting again keeps the odd
    // folder from reaching whatever runs next.
    env.stop();
    QDir::setCurrent(env.work());
    env.start();
}
