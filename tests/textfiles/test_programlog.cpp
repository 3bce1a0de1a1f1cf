#include "support/testenv.h"

#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/filelock.h"
#include "textfiles/programlog.h"
#include "textfiles/textfile.h"
#include "textfiles/unitstate.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

template <size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

} // namespace

class ProgramLog : public UnitTest {
protected:
    QString stamp() const { return platform::LocalDateTimeText(TestTime()); }
    QByteArray ansiStamp() const { return platform::toAnsi(stamp()); }
    QString logFolder() const { return env.appData() + u"/Morvikan/log"_s; }
    void makeLogFolder() const { QDir().mkpath(logFolder()); }

    void writeLogFile(const QByteArray& content) const {
        makeLogFolder();
        QFile file(textfiles::LogFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray logFile() const {
        QFile file(textfiles::LogFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    struct Counts {
        int errors, warnings, hints;
        bool operator==(const Counts&) const = default;
        friend void PrintTo(const Counts& c, std::ostream* os) {
            *os << "{errors " << c.errors << ", warnings " << c.warnings << ", hints " << c.hints
                << "}";
        }
    };
    static Counts counts() {
        return {textfiles::ErrorCount(), textfiles::WarningCount(), textfiles::HintCount()};
    }
    static void restartUnit() {
        static_cast<void>(textfiles::StopUnit());
        textfiles::StartUnit();
    }
};

TEST_F(ProgramLog, DisabledLogRecordsAndCountsNothing) {
    makeLogFolder();
    textfiles::SetLogWriteThrough(true);
    ASSERT_FALSE(textfiles::LogEnabled()); // off after the unit starts
    for (const QString& message : {u"FEIL: x"_s, u"ADVARSEL: x"_s, u"HINT: x"_s, u"START: x"_s}) {
        SCOPED_TRACE(message.toStdString());
        EXPECT_EQ(textfiles::LogMessage(message), -1);
    }
    EXPECT_TRUE(textfiles::LogLines().isEmpty());
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));
    EXPECT_FALSE(QFile::exists(textfiles::LogFileName()));
}

TEST_F(ProgramLog, LineIsStampBlankMessage) {
    textfiles::SetLogEnabled(true);
    EXPECT_EQ(textfiles::LogMessage(u"START: /usr/bin/samflyt"_s), 0);
    EXPECT_EQ(textfiles::LogMessage(u""_s), 0);
    EXPECT_EQ(textfiles::LogMessage(u"  to blanke"_s), 0);
    EXPECT_EQ(textfiles::LogLines(), (QStringList{stamp() + u" START: /usr/bin/samflyt"_s,
                                                  stamp() + u" "_s, stamp() + u"   to blanke"_s}));
}

TEST_F(ProgramLog, CountsByTheExactFirstWord) {
    struct Case {
        QString message;
        Counts added;
    };
    const std::vector<Case> cases = {
        {u"FEIL: disken er full"_s, {1, 0, 0}},
        {u"ERROR: disk full"_s, {1, 0, 0}},
        {u"FEIL:"_s, {1, 0, 0}},
        {u"ADVARSEL: gammel mal"_s, {0, 1, 0}},
        {u"WARNING: old template"_s, {0, 1, 0}},
        {u"HINT: bruk -b"_s, {0, 0, 1}},
        {u"feil: liten"_s, {0, 0, 0}},
        {u"Error: mixed"_s, {0, 0, 0}},
        {u"Advarsel: x"_s, {0, 0, 0}},
        {u"warning: x"_s, {0, 0, 0}},
        {u"Hint: x"_s, {0, 0, 0}},
        {u" FEIL: blank først"_s, {0, 0, 0}},
        {u"FEIL uten kolon"_s, {0, 0, 0}},
        {u"FEILMELDING: annet ord"_s, {0, 0, 0}},
        {u"WARNING x"_s, {0, 0, 0}},
        {u"HINT x"_s, {0, 0, 0}},
        {u"XML: FEIL: inni"_s, {0, 0, 0}},
        {u"START: program"_s, {0, 0, 0}},
        {u""_s, {0, 0, 0}},
    };
    textfiles::SetLogEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const Counts before = counts();
        textfiles::LogMessage(c.message);
        EXPECT_EQ(counts(),
                  (Counts{before.errors + c.added.errors, before.warnings + c.added.warnings,
                          before.hints + c.added.hints}));
    }
    EXPECT_EQ(textfiles::LogLines().size(), qsizetype(cases.size()));
}

// The counters are 32-bit, and a merge audit may log more hints than that: a counter at its limit
// stays there instead of turning negative; so does the error count of failed file operations.
TEST_F(ProgramLog, ACounterAtItsLimitStaysThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    textfiles::SetLogEnabled(true);
    auto& state = textfiles::detail::state();
    state.errorCount = state.warningCount = state.hintCount = kMax - 1;
    for (int i = 0; i < 3; ++i) {
        textfiles::LogMessage(u"FEIL: x"_s);
        textfiles::LogMessage(u"ADVARSEL: x"_s);
        textfiles::LogMessage(u"HINT: x"_s);
    }
    EXPECT_EQ(textfiles::ErrorCount(), kMax);
    EXPECT_EQ(textfiles::WarningCount(), kMax);
    EXPECT_EQ(textfiles::HintCount(), kMax);
    textfiles::TextFileHandle never;
    EXPECT_EQ(textfiles::WriteTextLine(never, QByteArrayView("x")), 105);
    EXPECT_EQ(textfiles::ErrorCount(), kMax);
}

TEST_F(ProgramLog, ClearLogLeavesOneLineAndResetsOnlyTheErrorCount) {
    const QString cleared = u" LOGGFIL TØMT (TextFile.ClearLog)."_s;
    for (bool enabled : {true, false}) { // clearing does not depend on the switch
        SCOPED_TRACE(enabled ? "log on" : "log off");
        restartUnit();
        writeLogFile("gammel linje\r\nenda en\r\n");
        textfiles::LoadLog();
        textfiles::SetLogEnabled(true);
        textfiles::LogMessage(u"FEIL: a"_s);
        textfiles::LogMessage(u"ADVARSEL: b"_s);
        textfiles::LogMessage(u"HINT: c"_s);
        textfiles::TextFileHandle h;
        EXPECT_NE(textfiles::OpenTextForRead(h, u"mangler.txt"_s),
                  0); // a text-file error counts too
        ASSERT_EQ(counts(), (Counts{2, 1, 1}));
        textfiles::SetLogEnabled(enabled);

        textfiles::ClearLog();
        EXPECT_EQ(textfiles::LogLines(), QStringList{stamp() + cleared});
        EXPECT_EQ(logFile(), ansiStamp() + bytes(" LOGGFIL T\xD8MT (TextFile.ClearLog).\r\n"));
        EXPECT_EQ(counts(), (Counts{0, 1, 1}));
    }
}

// A message is one line of the log, whatever it holds: a line break or another control character
// of a name or a value is shown escaped, so that data can neither forge a line of the log nor
// drive the terminal that shows it. A tab stays a tab.
TEST_F(ProgramLog, AMessageIsOneLineWithItsControlCharactersEscaped) {
    struct Case {
        QString message;
        QByteArray line; // in the file, after the stamp and its blank
    };
    const std::vector<Case> cases = {
        {u"første\nandre"_s, "f\xF8rste\\nandre"},
        {u"første\r\nandre"_s, "f\xF8rste\\r\\nandre"},
        {u"første\randre"_s, "f\xF8rste\\randre"},
        {u"objekt k\x1b[2J.a"_s, "objekt k\\x1b[2J.a"},
        {u"tittel \x1b]0;x\x07 slutt"_s, "tittel \\x1b]0;x\\x07 slutt"},
        {QString(u"nul \0 og del \x7f"_s), "nul \\x00 og del \\x7f"},
        {u"C1 \u009b31m"_s, "C1 \\x9b31m"},
        {u"tab\tstår, data\\maler står"_s, "tab\tst\xE5r, data\\maler st\xE5r"},
    };
    makeLogFolder();
    textfiles::SetLogEnabled(true);
    QByteArray expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        textfiles::LogMessage(c.message);
        EXPECT_EQ(textfiles::LogLines().last(), stamp() + u' ' + platform::fromAnsi(c.line));
        expected += ansiStamp() + ' ' + c.line + "\r\n";
    }
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), expected);
}

// The earlier runs' lines stay in the file: LoadLog reads none of them, and the save appends this
// run's lines to the file as it is, in its encoding, after a line end of its own when the file's
// last line has none. A sibling's lines keep their bytes.
TEST_F(ProgramLog, ThisRunsLinesAreAppendedToTheFileAsItIs) {
    const QString line = u" ny \u00F8\r\n"_s;
    struct Case {
        const char* label;
        QByteArray before;
        QByteArray added; // after `before`
    };
    const QByteArray ansi = ansiStamp() + " ny \xF8\r\n";
    const QByteArray utf8 = (stamp() + line).toUtf8();
    const std::vector<Case> cases = {
        {"empty", "", ansi},
        {"CR LF", "a\r\nb\r\n", ansi},
        {"a sibling's LF", "a\nb\n", ansi},
        {"a lone CR", "a\r", ansi},
        {"no line end", "a\r\nb", "\r\n" + ansi},
        {"UTF-8 with its mark",
         bytes("\xEF\xBB\xBF"
               "bl\xC3\xA5\r\n"),
         utf8},
        {"UTF-8, no line end",
         bytes("\xEF\xBB\xBF"
               "bl\xC3\xA5"),
         "\r\n" + utf8},
        {"only a mark", bytes("\xEF\xBB\xBF"), utf8},
        {"UTF-16 LE, no line end", bytes("\xFF\xFE") + Utf16Bytes(u"a"_s, false),
         Utf16Bytes(u"\r\n"_s + stamp() + line, false)},
        {"UTF-16 BE", bytes("\xFE\xFF") + Utf16Bytes(u"a\r\n"_s, true),
         Utf16Bytes(stamp() + line, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restartUnit();
        writeLogFile(c.before);
        textfiles::LoadLog();
        EXPECT_TRUE(textfiles::LogLines().isEmpty()) << "no line of the file read";
        textfiles::SetLogEnabled(true);
        textfiles::LogMessage(u"ny ø"_s);
        ASSERT_TRUE(textfiles::SaveLog());
        EXPECT_EQ(logFile(), c.before + c.added);
    }
}

// A log of 100 MB costs a run nothing: the start reads none of it, and the save appends this run's
// lines to the same file, reading no more of it than the mark at its start and its last line end.
TEST_F(ProgramLog, ABigLogIsNeitherReadNorWrittenAgain) {
    constexpr qint64 kSize = 100 << 20;
    makeLogFolder();
    {
        QFile file(textfiles::LogFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kSize - 3)); // sparse: no disk space for it
        ASSERT_TRUE(file.seek(kSize - 3));
        ASSERT_EQ(file.write("x\r\n"), 3);
    }
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(textfiles::LogFileName()).constData(), &before), 0);
    qint64 bytesRead = 0;
    auto calls = platform::FileSystem().get();
    calls.read = [&bytesRead, real = calls.read](int fd, void* buffer, size_t size) {
        const ssize_t n = real(fd, buffer, size);
        bytesRead += std::max<ssize_t>(n, 0);
        return n;
    };
    const auto counting = platform::FileSystem().replace(calls);

    textfiles::LoadLog();
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"ny"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_LE(bytesRead, 8);
    const QByteArray line = ansiStamp() + " ny\r\n";
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(textfiles::LogFileName()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "appended, not replaced";
    EXPECT_EQ(after.st_size, kSize + line.size());
    QFile file(textfiles::LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(kSize - 3));
    EXPECT_EQ(file.readAll(), "x\r\n" + line);
}

TEST_F(ProgramLog, SaveLogKeepsTheEncodingOfTheLoadedFile) {
    const QString old = u"gammel ø € Ω"_s;
    struct Case {
        const char* label;
        QByteArray bom;
        QByteArray (*encode)(const QString&);
    };
    const std::vector<Case> cases = {
        {"UTF-8", bytes("\xEF\xBB\xBF"), [](const QString& s) { return s.toUtf8(); }},
        {"UTF-16 LE", bytes("\xFF\xFE"), [](const QString& s) { return Utf16Bytes(s, false); }},
        {"UTF-16 BE", bytes("\xFE\xFF"), [](const QString& s) { return Utf16Bytes(s, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restartUnit();
        writeLogFile(c.bom + c.encode(old + u"\r\n"_s));
        textfiles::LoadLog();
        EXPECT_TRUE(textfiles::LogLines().isEmpty()) << "the earlier lines stay in the file";
        textfiles::SetLogEnabled(true);
        textfiles::LogMessage(u"ny ø Ω"_s);
        ASSERT_TRUE(textfiles::SaveLog());
        EXPECT_EQ(logFile(), c.bom + c.encode(old + u"\r\n"_s + stamp() + u" ny ø Ω\r\n"_s));
    }
}

TEST_F(ProgramLog, SaveLogWritesWindows1252WithoutAMark) {
    writeLogFile("gammel \xF8\r\n");
    textfiles::LoadLog();
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"ny Ø"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), "gammel \xF8\r\n" + ansiStamp() + " ny \xD8\r\n");
}

// Every program of the family saves its log at its end: the lines a run added go on top of what
// the file holds by then, lines it never read included, so a sibling's lines are never lost.
TEST_F(ProgramLog, SaveLogAddsThisRunsLinesToWhatTheFileHoldsNow) {
    writeLogFile("tidligere\r\n");
    textfiles::LoadLog();
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"min"_s);
    const QByteArray sibling = QByteArray(10000, 'x') + "\nfra s\xF8sken"; // written meanwhile
    writeLogFile("tidligere\r\n" + sibling);
    ASSERT_TRUE(textfiles::SaveLog());
    const QByteArray expected = "tidligere\r\n" + sibling + "\r\n" + ansiStamp() + " min\r\n";
    EXPECT_EQ(logFile(), expected);
    EXPECT_EQ(textfiles::LogLines().size(), 1) << "this run's lines only";

    textfiles::LogMessage(u"senere"_s); // only this one is new at the next save
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), expected + ansiStamp() + " senere\r\n");

    // A file removed in the meantime stays without the lines it held: the next save makes it
    // again with the lines logged since.
    QFile::remove(textfiles::LogFileName());
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), QByteArray());
    textfiles::LogMessage(u"etter"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), ansiStamp() + " etter\r\n");
}

// ClearLog empties the file at once; from then on the run's lines go on top of what siblings add.
// A clear that could not be written replaces the file at the next save instead.
TEST_F(ProgramLog, AClearedLogReplacesTheFileOnce) {
    const QByteArray cleared = ansiStamp() + bytes(" LOGGFIL T\xD8MT (TextFile.ClearLog).\r\n");
    writeLogFile("gammel\r\n");
    textfiles::LoadLog();
    textfiles::ClearLog();
    EXPECT_EQ(logFile(), cleared);
    writeLogFile(cleared + "s\xF8sken\r\n");
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"etter"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), cleared + "s\xF8sken\r\n" + ansiStamp() + " etter\r\n");

    restartUnit();
    ASSERT_TRUE(QDir(logFolder()).removeRecursively());
    textfiles::ClearLog(); // cannot be written: no folder
    EXPECT_FALSE(env.messages.isEmpty());
    writeLogFile("gammel\r\n");
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"etter"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), cleared + ansiStamp() + " etter\r\n");
}

// A log file that cannot be read at the save holds lines the run does not know: it is left alone.
TEST_F(ProgramLog, AFileThatTurnedUnreadableIsNotWrittenOver) {
    writeLogFile("tidligere\r\n");
    textfiles::LoadLog();
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"ny"_s);
    ASSERT_EQ(::chmod(QFile::encodeName(textfiles::LogFileName()).constData(), 0200), 0);
    QString error;
    EXPECT_FALSE(textfiles::SaveLog(&error));
    EXPECT_TRUE(error.startsWith(u"Kan ikke lagre "_s + textfiles::LogFileName() + u": "_s))
        << error.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(textfiles::LogFileName()).constData(), 0644), 0);
    EXPECT_EQ(logFile(), "tidligere\r\n");
}

// A log that could not be read at the start, but can by the end, gets this run's lines added to
// what it holds: a passing read error loses neither the earlier runs' lines nor this run's.
TEST_F(ProgramLog, ALogUnreadableOnlyAtTheStartGetsThisRunsLines) {
    writeLogFile("tidligere\r\n");
    textfiles::SetLogEnabled(true);
    {
        const QByteArray name = QFile::encodeName(textfiles::LogFileName());
        platform::FileCalls calls = platform::FileSystem().get();
        const auto realOpen = calls.open;
        calls.open = [realOpen, name](const char* path, int flags, mode_t mode) {
            if (name == path) {
                errno = EIO;
                return -1;
            }
            return realOpen(path, flags, mode);
        };
        const auto failing = platform::FileSystem().replace(calls);
        textfiles::LoadLog();
    }
    textfiles::LogMessage(u"ny"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    const QByteArray file = logFile();
    EXPECT_TRUE(file.startsWith("tidligere\r\n" + ansiStamp() + " ADVARSEL: Kan ikke lese "))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith(ansiStamp() + " ny\r\n")) << file.toStdString();
}

// A save that cannot have the lock goes on without it after the bounded wait, and says so once.
TEST_F(ProgramLog, ASaveWithoutTheLockGoesOnAndSaysSo) {
    makeLogFolder();
    const platform::FolderLock sibling(textfiles::LogFileName(), platform::LockKind::Exclusive, {});
    ASSERT_TRUE(sibling.held());
    auto calls = platform::FileSystem().get();
    calls.pause = [](std::chrono::milliseconds) {};
    const auto noWaiting = platform::FileSystem().replace(calls);
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"en"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    ASSERT_TRUE(textfiles::SaveLog());
    const QString said = u"ADVARSEL: Kan ikke låse mappen til "_s + textfiles::LogFileName();
    EXPECT_EQ(textfiles::LogLines().filter(said).size(), 1);
    EXPECT_TRUE(logFile().startsWith(ansiStamp() + " en\r\n" + ansiStamp() + " ADVARSEL: "));
}

// A save with no new line writes nothing; one with new lines adds them to the same file.
TEST_F(ProgramLog, AnUnchangedLogIsNotWrittenAgain) {
    makeLogFolder();
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"en"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(textfiles::LogFileName()).constData(), &st) == 0 ? st.st_ino
                                                                                         : 0;
    };
    int writes = 0;
    auto calls = platform::FileSystem().get();
    calls.write = [&writes, real = calls.write](int fd, const void* data, size_t size) {
        ++writes;
        return real(fd, data, size);
    };
    const auto counting = platform::FileSystem().replace(calls);
    const auto first = inode();
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(writes, 0);
    textfiles::LogMessage(u"to"_s);
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_GT(writes, 0);
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(logFile(), ansiStamp() + " en\r\n" + ansiStamp() + " to\r\n");
}

TEST_F(ProgramLog, SaveLogLeavesAFileWithoutOwnerWriteBit) {
    writeLogFile("beskyttet\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(textfiles::LogFileName()).constData(), 0444), 0);
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"ny"_s);
    EXPECT_FALSE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), "beskyttet\r\n");
    EXPECT_TRUE(QFileInfo(textfiles::LogFileName()).permissions().testFlag(QFile::ReadOwner));
    EXPECT_FALSE(QFileInfo(textfiles::LogFileName()).permissions().testFlag(QFile::WriteOwner));
}

TEST_F(ProgramLog, SaveLogIntoAMissingFolderFails) {
    ASSERT_TRUE(QDir(logFolder()).removeRecursively()); // start-up made it
    textfiles::SetLogEnabled(true);
    textfiles::LogMessage(u"ny"_s);
    EXPECT_FALSE(textfiles::SaveLog());
    EXPECT_FALSE(QFileInfo::exists(logFolder()));
    EXPECT_EQ(textfiles::LogLines().size(), 1);
}

TEST_F(ProgramLog, LogFileNameFollowsTheApplicationDataFolder) {
    const QByteArray appData = QFile::encodeName(env.appData());
    struct Case {
        const char* label;
        QByteArray appData, xdgDataHome, home; // empty: unset
        QString expected;
    };
    const std::vector<Case> cases = {
        {"APPDATA", appData, "/xdg", "/hjem", env.appData() + u"/Morvikan/log/test_core.log"_s},
        {"XDG_DATA_HOME", "", "/xdg", "/hjem", u"/xdg/Morvikan/log/test_core.log"_s},
        {"HOME", "", "", "/hjem", u"/hjem/.local/share/Morvikan/log/test_core.log"_s},
        {"nothing set", "", "", "", u"/Morvikan/log/test_core.log"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (auto [name, value] :
             {std::pair{"APPDATA", c.appData}, std::pair{"XDG_DATA_HOME", c.xdgDataHome},
              std::pair{"HOME", c.home}}) {
            if (value.isEmpty())
                env.unsetEnv(name);
            else
                env.setEnv(name, value);
        }
        restartUnit();
        EXPECT_EQ(textfiles::LogFileName(), c.expected);
        EXPECT_EQ(textfiles::GetLogFileName(), c.expected);
    }
    // Leave a name inside the test folder for the save at the end of the test.
    env.setEnv("APPDATA", appData);
    restartUnit();
}

TEST_F(ProgramLog, WriteThroughAppendsEachLineAtOnce) {
    makeLogFolder();
    textfiles::SetLogEnabled(true);
    textfiles::SetLogWriteThrough(true);
    EXPECT_EQ(textfiles::LogMessage(u"første"_s), 0);
    const QByteArray first = ansiStamp() + " f\xF8rste\r\n";
    EXPECT_EQ(logFile(), first);
    EXPECT_EQ(textfiles::LogMessage(u"andre"_s), 0);
    EXPECT_EQ(logFile(), first + ansiStamp() + " andre\r\n");
    EXPECT_EQ(textfiles::LogLines().size(), 2);
    EXPECT_TRUE(env.messages.isEmpty());
    ASSERT_TRUE(textfiles::SaveLog());
    EXPECT_EQ(logFile(), first + ansiStamp() + " andre\r\n") << "no line twice";
}

TEST_F(ProgramLog, WriteThroughReturnsTheFailedAppend) {
    ASSERT_TRUE(QDir(logFolder()).removeRecursively()); // start-up made it
    textfiles::SetLogEnabled(true);
    textfiles::SetLogWriteThrough(true);
    const int result = textfiles::LogMessage(u"ingen mappe"_s);
    EXPECT_NE(result, 0);
    EXPECT_EQ(result, textfiles::LastIOResult());
    EXPECT_FALSE(env.messages.isEmpty());
    EXPECT_EQ(textfiles::LogLines().size(), 1);
}

// A log folder that another user controls (theirs, or one every user may change), or a log that is
// another user's link, is not written: root would otherwise write wherever they lead. The run goes
// on with its lines in memory and says why once, in the log and on standard error, as the file
// will not hold it; each save then fails with the reason.
TEST_F(ProgramLog, ALogWhereAnotherUserControlsTheWayIsNotWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of another user's need root to make";
    constexpr uid_t kNobody = 65534;
    const QString name = textfiles::LogFileName();
    const QByteArray native = QFile::encodeName(name);
    const QByteArray folder = QFile::encodeName(logFolder());
    const QString victim = env.path(u"offer.log"_s);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"the log folder another user's",
         [&] { ASSERT_EQ(::chown(folder.constData(), kNobody, kNobody), 0); },
         u"mappen "_s + logFolder() + u" tilhører en annen bruker"_s},
        {"a log folder every user may write",
         [&] { ASSERT_EQ(::chmod(folder.constData(), 0777), 0); },
         u"mappen "_s + logFolder() + u" kan endres av alle brukere"_s},
        {"the log another user's link",
         [&] {
             QFile::remove(name);
             ASSERT_TRUE(QFile::link(victim, name));
             ASSERT_EQ(::lchown(native.constData(), kNobody, kNobody), 0);
         },
         u"lenken "_s + name + u" tilhører en annen bruker og blir ikke fulgt"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLogFile("tidligere\r\n");
        env.write(u"offer.log"_s, "offerets\r\n");
        c.arrange();
        restartUnit();
        env.errors.clear();
        textfiles::SetLogEnabled(true);
        textfiles::SetLogWriteThrough(true);
        textfiles::ClearLog();
        textfiles::LogMessage(u"en"_s);
        textfiles::LogMessage(u"to"_s);
        QString error;
        EXPECT_FALSE(textfiles::SaveLog(&error));
        EXPECT_FALSE(textfiles::SaveLog());
        EXPECT_EQ(error, u"Kan ikke lagre "_s + name + u": "_s + c.refusal);
        const QString warning =
            u"ADVARSEL: Loggen blir ikke lagret i "_s + name + u": "_s + c.refusal;
        EXPECT_EQ(env.errors, QStringList{warning});
        EXPECT_EQ(textfiles::LogLines().filter(warning).size(), 1);
        EXPECT_TRUE(env.messages.isEmpty());
        EXPECT_EQ(env.read(u"offer.log"_s), "offerets\r\n");
        if (!QFileInfo(name).isSymLink()) {
            EXPECT_EQ(logFile(), "tidligere\r\n");
        }
        textfiles::SetLogWriteThrough(false);
        textfiles::SetLogEnabled(false);
        QFile::remove(name);
        ASSERT_EQ(::chown(folder.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    }
}

TEST_F(ProgramLog, StoppingTheUnitSavesTheLogEvenWhenLoggingIsOff) {
    makeLogFolder();
    const QString name = textfiles::LogFileName();
    ASSERT_FALSE(textfiles::LogEnabled());
    static_cast<void>(textfiles::StopUnit());
    EXPECT_TRUE(QFile::exists(name));
    EXPECT_EQ(QFileInfo(name).size(), 0);

    // An existing file, here one with a mark, is written back unchanged.
    textfiles::StartUnit();
    const QByteArray content = bytes("\xEF\xBB\xBFtidligere kj\xC3\xB8ring\r\nlinje to\r\n");
    writeLogFile(content);
    textfiles::LoadLog();
    static_cast<void>(textfiles::StopUnit());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    textfiles::StartUnit();
}

TEST_F(ProgramLog, RestartGivesAFreshState) {
    makeLogFolder();
    textfiles::SetLogEnabled(true);
    textfiles::SetVerboseLog(true);
    textfiles::SetLogWriteThrough(true);
    textfiles::LogMessage(u"FEIL: a"_s);
    textfiles::LogMessage(u"WARNING: b"_s);
    textfiles::LogMessage(u"HINT: c"_s);
    textfiles::TextFileHandle h;
    EXPECT_NE(textfiles::OpenTextForRead(h, u"mangler.txt"_s), 0);
    restartUnit();
    EXPECT_TRUE(textfiles::LogLines().isEmpty());
    EXPECT_FALSE(textfiles::LogEnabled());
    EXPECT_FALSE(textfiles::VerboseLog());
    EXPECT_FALSE(textfiles::LogWriteThrough());
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));
    EXPECT_EQ(textfiles::LastIOResult(), 0);
}
