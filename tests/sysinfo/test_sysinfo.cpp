/*
 * Checks the texts shown in the system information dialog by filling a SysInfoTexts from a set of
 * SysInfoQueries and comparing its fields. Where known values are needed the queries come from
 * FakeMachine, whose answers are fixed and which records what it was asked, so both the texts and
 * the order of asking can be compared. A test changes the machine's fields or replaces single
 * queries before it calls FillSysInfo. The sandbox tests use the running program's own queries and
 * settings instead, and must prepare the environment first.
 */
#include "support/testenv.h"

#include "platform/memory.h"
#include "platform/platform.h"
#include "samflyt/version.h"
#include "settings/settingsfile.h"
#include "sysinfo/programname.h"
#include "sysinfo/sysinfolinks.h"
#include "sysinfo/sysinfotexts.h"
#include "textfiles/programlog.h"

#include <QDir>

using namespace Qt::StringLiterals;
using platform::MemoryStatus;
using sysinfo::SysInfoQueries;
using sysinfo::SysInfoTexts;

namespace {

TEST(SysInfoTexts, MemoryInWholeKilobytesWithTheLocalesSeparator) {
    const QLocale norwegian(QLocale::NorwegianBokmal, QLocale::Norway);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Norwegian groups digits with a no-break space, while the blank before KB is an ordinary one,
    // so the two must be kept apart in the expected text.
    const QString nbsp(QChar(0x00A0));
    struct Case {
        // The largest value, 4294967295, is one byte short of 4194304 KB and must round up to it.
        // Adding 512 in 32 bits before dividing would wrap round to 511 and give 0 KB.
        quint32 bytes;
        QLocale locale;
        QString expected;
    };
    const Case cases[] = {
        {4294967295u, norwegian, u"4"_s + nbsp + u"194"_s + nbsp + u"304 KB"_s},
        {2147483648u, english, u"2,097,152 KB"_s},
        {4294967295u, QLocale::c(), u"4,194,304 KB"_s}, // grouped even where C would not
        {0, norwegian, u"0 KB"_s},
        {1535, english, u"1 KB"_s},
        {1536, english, u"2 KB"_s}, // half a kilobyte rounds up
        {1023 * 1024, english, u"1,023 KB"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sysinfo::MemoryText(c.bytes, c.locale), c.expected);
    }
}

// A machine made up for the dialog: every query answers a text of its own and notes that it was
// asked, so that the order of the filling shows.
class FakeMachine {
public:
    // The queries hold a pointer to this machine, so it must outlive them. They read commandLine,
    // memory and environment when they are called, so a change made after this call still counts.
    // The report version texts and the locale are plain values and leave no trace in asked.
    SysInfoQueries queries() {
        SysInfoQueries q;
        q.programName = answer("programName", u"Samflyt"_s);
        q.commandLine = [this] {
            asked.append(u"commandLine"_s);
            return commandLine;
        };
        // An empty name stays empty, so that a missing program name does not show up as the bare
        // folder /opt/samflyt/.
        q.expandFileName = [this](const QString& name) {
            asked.append(u"expandFileName "_s + name);
            return name.isEmpty() ? QString() : u"/opt/samflyt/"_s + name;
        };
        q.memoryStatus = [this] {
            asked.append(u"memoryStatus"_s);
            return memory;
        };
        // A variable that is not in the map gives a null string, which is how a test makes one
        // unset. The name asked for is noted too, so the expected order tells APPDATA from TEMP.
        q.environment = [this](const char* name) {
            asked.append(u"environment "_s + QLatin1String(name));
            return environment.value(QLatin1String(name));
        };
        q.systemFolder = answer("systemFolder", u"/windows"_s);
        q.settingsFileName = answer("settingsFileName", u"/home/kari/Morvikan/etc/morvikan.ini"_s);
        q.settingsFolder = answer("settingsFolder", u"/home/kari/Morvikan/etc/"_s);
        q.currentUserName = answer("currentUserName", u"KARI"_s);
        q.platformDescription = answer("platformDescription", u"Ukjent Version: 6.1 Build: 0"_s);
        q.logFileName = answer("logFileName", u"/home/kari/Morvikan/log/samflyt.log"_s);
        q.hostsFolder = answer("hostsFolder", u"/windows/system32/drivers/etc"_s);
        // The folder comes back with a slash at its end: "data" gives /home/kari/Morvikan/data/,
        // and the label shows it just so.
        q.morvikanpath = [this](const QString& name) {
            asked.append(u"morvikanpath "_s + name);
            return u"/home/kari/Morvikan/"_s + name + u'/';
        };
        q.notesDataFolder = answer("notesDataFolder", u"/notes/data"_s);
        q.reportVersionText = u"RGV: 1.13"_s;
        q.reportVersionDate = u"11.10.2011"_s;
        q.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return q;
    }

    QStringList commandLine = {u"samflyt"_s};
    // The load in percent comes first, then the physical memory in bytes: 2147483648 / 1024 is the
    // 2,097,152 KB expected below.
    MemoryStatus memory{42, 2147483648u};
    QMap<QString, QString> environment = {{u"WINDIR"_s, u"/windows"_s},
                                          {u"APPDATA"_s, u"/home/kari/appdata"_s},
                                          {u"TEMP"_s, u"/tmp/kari"_s}};
    // Grows with each query and is never emptied, so a machine should be filled from once if the
    // order is to be compared.
    QStringList asked;

private:
    // Builds a query that notes its name and gives a fixed text. The text is copied into the
    // lambda, but of the name only the pointer is kept, so it must be a string that lives as long
    // as the query, such as a literal.
    std::function<QString()> answer(const char* name, const QString& text) {
        return [this, name, text] {
            asked.append(QLatin1String(name));
            return text;
        };
    }
};

// Compares the filled texts first and the list of questions last. The command line is asked for
// twice: early for the program's own file, and again after the data folder for the parameters.
TEST(SysInfoTexts, EveryControlGetsItsTextInTheOrderOfTheSteps) {
    FakeMachine machine;
    // Sets the program-wide name to something else, to show that the title comes from the query
    // and not from there.
    sysinfo::SetProgramName(u"ignored: the query answers"_s);
    const SysInfoTexts t = sysinfo::FillSysInfo(machine.queries());
    EXPECT_EQ(t.title, u"Samflyt"_s);
    // The first item of the command line, "samflyt", has gone through expandFileName, which put
    // the folder before it.
    EXPECT_EQ(t.programFile, u"/opt/samflyt/samflyt"_s);
    EXPECT_EQ(t.physicalMemory, u"2,097,152 KB"_s);
    EXPECT_EQ(t.memoryLoad, u"42 %"_s);
    // FakeMachine supplies none of the version, build and database texts that follow; they belong
    // to the program, so these expectations must change along with them.
    EXPECT_EQ(t.version, u"5.36"_s);
    EXPECT_EQ(t.buildNumber, u"519"_s);
    EXPECT_EQ(t.databaseServer, u"Tallvika SQL 6.00"_s);
    EXPECT_EQ(t.buildDate, u"30.10.2011"_s);
    EXPECT_EQ(t.databaseVersion, u"MySQL 5, Devart DAC 6.10.0.7"_s);
    EXPECT_EQ(t.compiler, QLatin1String(samflyt::kCompiler));
    // Without this, an empty constant would match an empty label and the comparison above would
    // prove nothing.
    EXPECT_FALSE(t.compiler.isEmpty());
    EXPECT_EQ(t.buildId, u"KTV"_s);
    EXPECT_EQ(t.settingsFile, u"/home/kari/Morvikan/etc/morvikan.ini"_s);
    // Made of the settings folder, the user name and ".INI". No separator is put in, so the folder
    // has to bring its own slash at the end.
    EXPECT_EQ(t.personalSettingsFile, u"/home/kari/Morvikan/etc/KARI.INI"_s);
    EXPECT_EQ(t.platformDescription, u"Ukjent Version: 6.1 Build: 0"_s);
    EXPECT_EQ(t.systemFolder, u"/windows"_s);
    EXPECT_EQ(t.xmlReader, u"Morvikan XMLAPI 1.30"_s);
    EXPECT_EQ(t.logFile, u"/home/kari/Morvikan/log/samflyt.log"_s);
    EXPECT_EQ(t.hostsFile, u"/windows/system32/drivers/etc/hosts"_s);
    EXPECT_EQ(t.lmhostsFile, u"/windows/system32/drivers/etc/lmhosts"_s);
    EXPECT_EQ(t.dataFolder, u"/home/kari/Morvikan/data/"_s);
    EXPECT_EQ(t.dbProductName, u"Morvikan Solvarde"_s);
    EXPECT_EQ(t.dbWriteCache, u"Skrivebuffer AV"_s);
    EXPECT_EQ(t.dbProductVersion, u"Versjon 1.8.1"_s);
    EXPECT_EQ(t.dbProductDate, u"Oppdatert 04.07.2011"_s);
    EXPECT_EQ(t.dbUserMode, u"Enbruker"_s);
    EXPECT_EQ(t.pointerSize, u"Pekerstørrelse (datapointer) 256 bytes"_s);
    EXPECT_EQ(t.notesDataFolder, u"/notes/data"_s);
    EXPECT_EQ(t.appDataFolder, u"/home/kari/appdata"_s);
    EXPECT_EQ(t.tempFolder, u"/tmp/kari"_s);
    // Two blanks stand between the version and the date.
    EXPECT_EQ(t.reportVersion, u"RGV: 1.13  11.10.2011"_s);

    // Resolving the data folder may create it and write the settings: it comes in its place,
    // after the log file and the hosts folder and before the parameters.
    EXPECT_EQ(
        machine.asked,
        (QStringList{u"programName"_s, u"commandLine"_s, u"expandFileName samflyt"_s,
                     u"memoryStatus"_s, u"settingsFileName"_s, u"settingsFolder"_s,
                     u"currentUserName"_s, u"platformDescription"_s, u"systemFolder"_s,
                     u"logFileName"_s, u"hostsFolder"_s, u"morvikanpath data"_s, u"commandLine"_s,
                     u"notesDataFolder"_s, u"environment APPDATA"_s, u"environment TEMP"_s}));
}

// The caption and the visibility depend on how many arguments there are, not on what they hold. An
// argument with blanks in it stays one line.
TEST(SysInfoTexts, ParametersAreListedOneALineOrSaidToBeNone) {
    struct Case {
        QStringList arguments;
        QString caption;
        bool shown;
    };
    const Case cases[] = {
        {{}, u"Ingen parametere til programmet"_s, false},
        {{u"-b"_s, u"-m"_s, u"brev.flettemal"_s}, u"Parameter:"_s, true},
        {{u"-m"_s, u"/mine brev/brev med blank.flettemal"_s}, u"Parameter:"_s, true},
        {{QString()}, u"Parameter:"_s, true}, // an empty argument is still one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u'|').toStdString());
        FakeMachine machine;
        // The program's own name goes first, as on a real command line. With no arguments the list
        // still has one item, and that must count as none.
        machine.commandLine = QStringList{u"samflyt"_s} + c.arguments;
        const SysInfoTexts t = sysinfo::FillSysInfo(machine.queries());
        EXPECT_EQ(t.parameterCaption, c.caption);
        EXPECT_EQ(t.parametersShown, c.shown);
        EXPECT_EQ(t.parameters, c.arguments) << "the program file itself is not listed";
    }
}

// Nothing the dialog reads is checked: what is missing shows as an empty label.
TEST(SysInfoTexts, MissingAnswersGiveEmptyTexts) {
    FakeMachine machine;
    // Not even the program's name is left, so the filling cannot count on a first item.
    machine.commandLine = {};
    machine.environment.clear();
    machine.memory = {0, 0};
    SysInfoQueries q = machine.queries();
    // These queries share one type and can be replaced in one loop. The others take an argument or
    // return something else; they keep the machine's answers, which were emptied above where it
    // matters.
    for (auto* query : {&q.programName, &q.settingsFileName, &q.settingsFolder, &q.currentUserName,
                        &q.platformDescription, &q.logFileName, &q.hostsFolder, &q.notesDataFolder,
                        &q.systemFolder})
        *query = [] { return QString(); };
    q.reportVersionText.clear();
    q.reportVersionDate.clear();
    const SysInfoTexts t = sysinfo::FillSysInfo(q);
    // A null and an empty QString compare equal, so either will do here.
    for (const QString& text :
         {t.title, t.programFile, t.settingsFile, t.platformDescription, t.systemFolder, t.logFile,
          t.notesDataFolder, t.appDataFolder, t.tempFolder})
        EXPECT_EQ(text, QString());
    EXPECT_EQ(t.physicalMemory, u"0 KB"_s);
    EXPECT_EQ(t.memoryLoad, u"0 %"_s);
    // Folder and user name are both empty, so only the ending is left, with no slash before it.
    EXPECT_EQ(t.personalSettingsFile, u".INI"_s);
    EXPECT_EQ(t.hostsFile, u"/hosts"_s) << "the fixed tail stays";
    EXPECT_EQ(t.parameterCaption, u"Ingen parametere til programmet"_s);
    // Only the two blanks that join version and date remain, so the label is not quite empty.
    EXPECT_EQ(t.reportVersion, u"  "_s);
}

// One separator between the hosts folder and the file's name, whether the folder ends in one
// (the Linux "/etc/") or not (the Windows folder and its "system32\drivers\etc").
TEST(SysInfoTexts, TheHostsFilesLieInTheHostsFolder) {
    // Each pair holds the folder the query answers and what must then stand before the file names.
    // An empty folder still gets its separator, which gives /hosts.
    const std::pair<QString, QString> cases[] = {
        {u"/etc/"_s, u"/etc/"_s},
        {u"/windows/system32/drivers/etc"_s, u"/windows/system32/drivers/etc/"_s},
        {u"/windows"_s, u"/windows/"_s},
        {QString(), u"/"_s},
    };
    for (const auto& [folder, prefix] : cases) {
        SCOPED_TRACE(folder.toStdString());
        FakeMachine machine;
        SysInfoQueries q = machine.queries();
        q.hostsFolder = [folder] { return folder; };
        const SysInfoTexts t = sysinfo::FillSysInfo(q);
        EXPECT_EQ(t.hostsFile, prefix + u"hosts"_s);
        EXPECT_EQ(t.lmhostsFile, prefix + u"lmhosts"_s);
    }
}

// Brings in env from UnitTest for the tests that need a real environment and a settings file;
// those built on FakeMachine do without it.
class SysInfoSandbox : public UnitTest {};

// The running program's own answers, in a sandbox.
TEST_F(SysInfoSandbox, SystemQueriesAnswerForTheRunningProgram) {
    env.stop();
    // With these gone no user name can be found in them, so the name BRUKER is used, and the
    // system folder falls back to /etc/. They are removed while the sandbox is stopped, before it
    // starts again with the new arguments.
    for (const char* name : {"USERNAME", "USER", "LOGNAME", "WINDIR"})
        env.unsetEnv(name);
    ASSERT_TRUE(env.start({u"-m"_s, u"brev.flettemal"_s}));
    SysInfoQueries q = sysinfo::SystemQueries();
    q.locale = QLocale::c();
    // Here the title does come from the program-wide name, so it has to be set before the filling.
    sysinfo::SetProgramName(u"Samflyt"_s);
    const SysInfoTexts t = sysinfo::FillSysInfo(q);

    EXPECT_EQ(t.title, u"Samflyt"_s);
    EXPECT_EQ(t.programFile, platform::ProgramFilePath());
    EXPECT_EQ(t.settingsFile, settings::SettingsFileName());
    EXPECT_EQ(t.personalSettingsFile, settings::SettingsFolder() + u"BRUKER.INI"_s)
        << "no user name is known";
    EXPECT_EQ(t.logFile, textfiles::LogFileName());
    EXPECT_EQ(t.dataFolder, env.appData() + u"/Morvikan/data/"_s);
    EXPECT_TRUE(QDir(t.dataFolder).exists());
    // Without WINDIR, the system's configuration folder, which holds the hosts file.
    EXPECT_EQ(t.systemFolder, u"/etc/"_s);
    EXPECT_EQ(t.hostsFile, u"/etc/hosts"_s);
    EXPECT_EQ(t.lmhostsFile, u"/etc/lmhosts"_s);
    EXPECT_EQ(t.notesDataFolder, QString());
    EXPECT_EQ(t.appDataFolder, env.appData());
    EXPECT_EQ(t.tempFolder, env.path(u"temp"_s));
    EXPECT_EQ(t.parameters, (QStringList{u"-m"_s, u"brev.flettemal"_s}));
    EXPECT_TRUE(t.reportVersion.trimmed().isEmpty()) << "the printing layer fills it in";
    // The real load varies from run to run, so only its upper limit is checked, after the blank
    // and the percent sign are cut off.
    EXPECT_LE(t.memoryLoad.chopped(2).toInt(), 100);
}

// The defaults are checked first, while the settings have no entries for the pages; the entries
// written halfway through then take over.
TEST_F(SysInfoSandbox, WebPagesComeFromTheSettingsOrTheirDefaults) {
    const QString query = u"/index.php?valgtside=produkt.php&detaljer=1&id=3#produkt3"_s;
    EXPECT_EQ(sysinfo::ServerProductPage(), u"http://www.tallvika.no"_s + query);
    EXPECT_EQ(sysinfo::ServerHint(),
              u"Gå til Tallvikas hjemmeside på internett, www.tallvika.no"_s);
    EXPECT_EQ(sysinfo::ComponentVendorPage(), u"https://www.devart.com/mydac/"_s);
    EXPECT_EQ(sysinfo::CompilerPage(), QLatin1String(samflyt::kCompilerSite));
    // The hint names the maker by the first word of the compiler's name, with a Norwegian genitive
    // s added.
    const QString maker = QString::fromLatin1(samflyt::kCompiler).section(u' ', 0, 0);
    EXPECT_EQ(sysinfo::CompilerHint(), u"Gå til "_s + maker + u"s hjemmeside på internett"_s);

    // The slash at the end must go before the page is added, or the address would hold
    // "//index.php". The hint drops the scheme as well but keeps the port.
    settings::IniWriteString(u"Tallvika_Nettsted"_s, u"https://tallvika.example:8080/"_s);
    settings::IniWriteString(u"Devart_Nettsted"_s, u"http://speil.example/devart"_s);
    // The compiler's address is used as it is written, with nothing added, unlike the two above.
    settings::IniWriteString(u"Kompilator_Nettsted"_s, u"https://kompilator.example"_s);
    settings::IniWriteString(u"Kompilator_Hint"_s, u"Les om kompilatoren"_s);
    EXPECT_EQ(sysinfo::ServerProductPage(), u"https://tallvika.example:8080"_s + query);
    EXPECT_EQ(sysinfo::ServerHint(),
              u"Gå til Tallvikas hjemmeside på internett, tallvika.example:8080"_s);
    EXPECT_EQ(sysinfo::ComponentVendorPage(), u"http://speil.example/devart/mydac/"_s);
    EXPECT_EQ(sysinfo::CompilerPage(), u"https://kompilator.example"_s);
    EXPECT_EQ(sysinfo::CompilerHint(), u"Les om kompilatoren"_s);
}

// The scheme may be missing, and all from the first slash after the host is cut off. An empty
// address gives an empty host.
TEST(SysInfoLinks, SiteHostIsTheNameBetweenSchemeAndPath) {
    EXPECT_EQ(sysinfo::SiteHost(u"http://www.tallvika.no"_s), u"www.tallvika.no"_s);
    EXPECT_EQ(sysinfo::SiteHost(u"https://www.tallvika.no/sql/"_s), u"www.tallvika.no"_s);
    EXPECT_EQ(sysinfo::SiteHost(u"www.tallvika.no/sql"_s), u"www.tallvika.no"_s);
    EXPECT_EQ(sysinfo::SiteHost(QString()), QString());
}

} // namespace
