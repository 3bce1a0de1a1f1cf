#include "support/faultyfile.h"
#include "support/testenv.h"

#include "merge/mergeengine.h"
#include "merge/switches.h"
#include "runtime/startoptions.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"
#include "textfiles/textfile.h"
#include "xmlreader/linereader.h"

#include <QFile>

#include <cerrno>
#include <memory>
#include <random>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct RecordingHost : merge::MergeHost {
    QString mal, data, resultat;
    QStringList closedWith;
    merge::MergeFiles files() const { return {mal, data, resultat}; }
    void closeMainForm(const QString& reason) override { closedWith.append(reason); }
};

struct RecordingView : merge::VariableView {
    QStringList events;
    void clearVariables() override { events.append(u"clear"_s); }
    void setObjectCaption(const QString& name) override { events.append(u"caption "_s + name); }
    void setVariableRow(int row, const QString& name, const QString& value) override {
        events.append(QString::number(row) + u' ' + name + u'=' + value);
    }
};

QByteArray dataFile(const QByteArray& object, const QList<QByteArray>& lines, bool closed = true) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<rot>\n<" + object + ">\n";
    for (const QByteArray& l : lines)
        out += l + "\n";
    if (closed)
        out += "</" + object + ">\n</rot>\n";
    return out;
}

class Merge : public UnitTest {
protected:
    Merge() : engine(host, &view) {
        host.mal = env.path(u"work/mal.flettemal"_s);
        host.data = env.path(u"work/data.xml"_s);
        host.resultat = env.path(u"work/ut.fletteresultat"_s);
        textfiles::SetLogEnabled(true);
    }

    // Runs a whole merge and returns the result file.
    QByteArray merge(const QByteArray& data, const QByteArray& mal) {
        env.write(u"work/data.xml"_s, data);
        env.write(u"work/mal.flettemal"_s, mal);
        ok = engine.LesFlettefiler(host.files());
        return env.read(u"work/ut.fletteresultat"_s);
    }

    RecordingHost host;
    RecordingView view;
    merge::MergeEngine engine;
    bool ok = false;
};

} // namespace

TEST_F(Merge, CopiesTheTemplateWithEveryTokenReplaced) {
    struct Case {
        const char* name;
        QList<QByteArray> vars;
        QByteArray mal;
        QByteArray expected;
    };
    const QList<QByteArray> kunde = {"<navn>Ola</navn>", "<by>Bergen</by>"};
    const std::vector<Case> cases = {
        {"line without tokens", kunde, "Hei der\n", "Hei der\r\n"},
        {"line that is only a token", kunde, "[k.navn]\n", "Ola\r\n"},
        {"tokens on several lines", kunde, "[k.navn]\r\nbor i [k.by]\r\n",
         "Ola\r\nbor i Bergen\r\n"},
        {"second occurrence stays", kunde, "[k.navn] [k.navn]\n", "Ola [k.navn]\r\n"},
        {"letter case matters", kunde, "[K.navn] [k.Navn]\n", "[K.navn] [k.Navn]\r\n"},
        {"no final line end", kunde, "a\n[k.by]", "a\r\nBergen\r\n"},
        {"empty template", kunde, "", ""},
        {"empty lines kept", kunde, "\n\n", "\r\n\r\n"},
        {"lone CR dropped", kunde, "a\rb\n", "ab\r\n"},
        {"Ctrl-Z ends the template", kunde, "a\n\x1A[k.navn]\n", "a\r\n"},
        {"bytes pass unchanged", kunde, QByteArray("\x80\x81\x8D\x8F\x90\x9D\xF8\x00!\n", 10),
         QByteArray("\x80\x81\x8D\x8F\x90\x9D\xF8\x00!\r\n", 11)},
        {"no variables: plain copy", {}, "[k.navn]\nx", "[k.navn]\r\nx\r\n"},
        {"same tag twice fills in turn",
         {"<a>1</a>", "<a>2</a>"},
         "[k.a][k.a][k.a]\n",
         "12[k.a]\r\n"},
        {"value searched by later variables", {"<a>[k.b]</a>", "<b>B</b>"}, "[k.a]\n", "B\r\n"},
        {"value not searched by earlier ones",
         {"<a>A</a>", "<b>[k.a]</b>"},
         "[k.b]\n",
         "[k.a]\r\n"},
        {"attributes dropped", {"<pris valuta=\"NOK\">100</pris>"}, "[k.pris]\n", "100\r\n"},
        {"no end tag: empty value", {"<navn>Ola"}, "<[k.navn]>\n", "<>\r\n"},
        {"self-closing element", {"<tom/>"}, "[k.tom/]|\n", "|\r\n"},
        {"entities stay", {"<f>A &amp; B</f>"}, "[k.f]\n", "A &amp; B\r\n"},
        {"nested element lines",
         {"<adresse>", "<gate>Torget 1</gate>", "</adresse>"},
         "[k.adresse][k.gate][k./adresse]\n",
         "Torget 1\r\n"},
        {"empty line is an empty tag", {""}, "x[k.]y\n", "xy\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merge(dataFile("k", c.vars), c.mal), c.expected);
        EXPECT_TRUE(ok);
    }
}

TEST_F(Merge, LongTokensAndDataLinesAreCut) {
    const QByteArray tag(70, 't');
    // The token keeps 63 characters and so matches the first 63 of the longer text.
    EXPECT_EQ(merge(dataFile("k", {"<" + tag + ">V</" + tag + ">"}), "[k." + tag + "]\n"),
              "V" + QByteArray(10, 't') + "]\r\n");
    EXPECT_EQ(engine.Variabel(1), ("[k." + tag).left(63));

    // A data line is cut at 255 characters before the value is taken.
    const QByteArray fits = "<v>" + QByteArray(240, 'x') + "</v>";
    const QByteArray cut = "<v>" + QByteArray(260, 'x') + "</v>";
    EXPECT_EQ(merge(dataFile("k", {fits}), "[k.v]\n"), QByteArray(240, 'x') + "\r\n");
    EXPECT_EQ(merge(dataFile("k", {cut}), "[k.v]\n"), "\r\n");
}

TEST_F(Merge, UtfEightDataGivesWindows1252Letters) {
    const QByteArray data =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rot>\n<k>\n"
        "<navn>\xC3\xA6\xC3\xB8\xC3\xA5\xC3\x86\xC3\x98\xC3\x85</navn>\n"
        "<annet>\xC3\xA9\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D</annet>\n"
        "</k>\n";
    EXPECT_EQ(merge(data, "[k.navn]|[k.annet]\n"),
              "\xE6\xF8\xE5\xC6\xD8\xC5|"
              "\xC3\xA9\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\r\n");
}

TEST_F(Merge, ReadsAtMost256VariablesAndFeedsTheViewer) {
    QList<QByteArray> lines;
    for (int i = 1; i <= 300; ++i)
        lines.append("<v" + QByteArray::number(i) + ">" + QByteArray::number(i) + "</v" +
                     QByteArray::number(i) + ">");
    EXPECT_EQ(merge(dataFile("k", lines), "[k.v1] [k.v256] [k.v257]\n"), "1 256 [k.v257]\r\n");
    EXPECT_EQ(engine.AntallVariabler(), 256);
    ASSERT_EQ(view.events.size(), 2 + 256);
    EXPECT_EQ(view.events[0], u"clear"_s);
    EXPECT_EQ(view.events[1], u"caption k"_s);
    EXPECT_EQ(view.events[2], u"0 k.v1=1"_s);
    EXPECT_EQ(view.events.last(), u"255 k.v256=256"_s);
}

TEST_F(Merge, AnObjectWithoutEndFillsTheTableWithEmptyVariables) {
    merge(dataFile("k", {"<a>1</a>", "<b>2</b>"}, false), "x\n");
    EXPECT_EQ(engine.AntallVariabler(), 256);
    EXPECT_EQ(engine.Variabel(3), QByteArray("[k.]"));
    EXPECT_EQ(engine.Verdi(256), QByteArray());

    // No declaration at all: the object name stays as before, 256 empty-tag variables.
    merge("<rot>\n<k>\n<a>1</a>\n", "x\n");
    EXPECT_EQ(engine.AntallVariabler(), 256);
    EXPECT_EQ(engine.Variabel(1), QByteArray("[k.]"));
}

TEST_F(Merge, ANewReadUsesOnlyItsOwnVariables) {
    QList<QByteArray> many;
    for (int i = 1; i <= 20; ++i)
        many.append("<v" + QByteArray::number(i) + ">A</v" + QByteArray::number(i) + ">");
    merge(dataFile("k", many), "");
    EXPECT_EQ(merge(dataFile("k", {"<v1>B</v1>"}), "[k.v1][k.v2]\n"), "B[k.v2]\r\n");
    EXPECT_EQ(engine.AntallVariabler(), 1);
}

TEST_F(Merge, MissingFilesBreakOffWithBothMessages) {
    host.mal = env.path(u"work/ingen.flettemal"_s);
    host.data = env.work(); // a folder is no file
    env.write(u"work/ut.fletteresultat"_s, "urørt");
    EXPECT_FALSE(engine.LesFlettefiler(host.files()));
    const QStringList expected = {u"FEIL: Finner ikke kildefil for samflyt!"_s,
                                  u"FEIL: Finner ikke fil med fletteinformasjon!"_s};
    EXPECT_EQ(LogMessagesOnly(), expected);
    EXPECT_EQ(host.closedWith, expected);
    EXPECT_EQ(textfiles::ErrorCount(), 2);
    EXPECT_EQ(env.read(u"work/ut.fletteresultat"_s), QByteArray("urørt"));
    EXPECT_TRUE(view.events.isEmpty()); // the data file was never read
}

TEST_F(Merge, AnUnopenableDataFileEndsTheRunBeforeTheTemplate) {
    env.write(u"work/mal.flettemal"_s, "x\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(host.data).constData(), 0644), 0);
    EXPECT_FALSE(engine.LesFlettefiler(host.files()));
    EXPECT_EQ(LogMessagesOnly(), QStringList{u"Feil under åpning av "_s + host.data});
    EXPECT_EQ(env.messages.size(), 1); // the open's own message box
    EXPECT_EQ(view.events, QStringList{u"clear"_s});
    EXPECT_FALSE(QFile::exists(host.resultat));
    EXPECT_TRUE(host.closedWith.isEmpty()); // the form stays open
}

TEST_F(Merge, FileFailuresEndTheRunAndAreReported) {
    env.write(u"work/data.xml"_s, dataFile("k", {"<a>1</a>"}));
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");

    // The result folder does not exist.
    host.resultat = env.path(u"work/mangler/ut.txt"_s);
    EXPECT_FALSE(engine.LesFlettefiler(host.files()));
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], u"Feil under oppretting av ny fil: "_s + host.resultat + u"  (3)"_s);

    // A full disk: the buffered line reaches the device only when the file is closed.
    host.resultat = u"/dev/full"_s;
    EXPECT_FALSE(engine.LesFlettefiler(host.files()));
    EXPECT_EQ(env.messages.last(),
              u"Feil under lukking av fil: /dev/full  (112). Disken er full."_s);

    // A template that fails while it is read: an I/O error (31) after its first line.
    host.resultat = env.path(u"work/ut.txt"_s);
    {
        env.write(u"work/mal.flettemal"_s, "[k.a]\nto\ntre\n");
        FaultyFile failing(host.mal, {.readFailsAfter = 8});
        EXPECT_FALSE(engine.LesFlettefiler(host.files()));
    }
    const QString failure = u"Feil under lesing av "_s + host.mal +
                            u"  (FEILNR.: 31). Disken kunne ikke lese eller skrive (inn/ut-feil). "
                            u"Ingen ny fil er laget."_s;
    EXPECT_EQ(env.messages.last(), failure);
    EXPECT_EQ(LogMessagesOnly().last(), u"FEIL: "_s + failure);
    // Half a result never takes a file's place.
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("<missing>"));
}

// A copy that breaks off is reported before the template is closed: when the close fails too, the
// user reads the two in the order they happened.
TEST_F(Merge, ABrokenCopyIsReportedBeforeTheTemplateCloses) {
    env.write(u"work/data.xml"_s, dataFile("k", {"<a>1</a>"}));
    env.write(u"work/mal.flettemal"_s, "[k.a]\nto\ntre\n");
    FaultyFile failing(host.mal, {.readFailsAfter = 8});
    auto templateFd = std::make_shared<int>(-1);
    platform::FileCalls calls = platform::FileSystem().get();
    const platform::FileCalls through = calls;
    calls.open = [through, templateFd, mal = QFile::encodeName(host.mal)](const char* path,
                                                                          int flags, mode_t mode) {
        const int fd = through.open(path, flags, mode);
        if (mal == path)
            *templateFd = fd;
        return fd;
    };
    calls.close = [through, templateFd](int fd) {
        if (fd != *templateFd)
            return through.close(fd);
        static_cast<void>(through.close(fd));
        errno = EIO;
        return -1;
    };
    const auto scoped = platform::FileSystem().replace(calls);
    EXPECT_FALSE(engine.LesFlettefiler(host.files()));
    ASSERT_EQ(env.messages.size(), 2) << env.messages.join(u'\n').toStdString();
    EXPECT_TRUE(env.messages[0].startsWith(u"Feil under lesing av "_s + host.mal));
    EXPECT_TRUE(env.messages[1].startsWith(u"Feil under lukking av fil: "_s + host.mal));
    EXPECT_EQ(LogMessagesOnly().last(), u"FEIL: "_s + env.messages[0]);
}

// A result that names the template or the data file, by any path or link, would destroy it: the
// run refuses before anything is created, as the open template made it fail where the program
// was born.
TEST_F(Merge, AResultNeverReplacesItsOwnTemplateOrDataFile) {
    const QByteArray mal = "[k.a]\n";
    const QByteArray data = dataFile("k", {"<a>1</a>"});
    env.write(u"work/mal.flettemal"_s, mal);
    env.write(u"work/data.xml"_s, data);
    ASSERT_EQ(::link(QFile::encodeName(host.mal).constData(),
                     QFile::encodeName(env.path(u"work/hard.txt"_s)).constData()),
              0);
    ASSERT_TRUE(QFile::link(host.data, env.path(u"work/myk.txt"_s)));
    const QStringList results = {
        host.mal,  u"mal.flettemal"_s,    u"./mal.flettemal"_s,       env.path(u"work/hard.txt"_s),
        host.data, u"../work/data.xml"_s, env.path(u"work/myk.txt"_s)};
    for (const QString& result : results) {
        SCOPED_TRACE(result.toStdString());
        host.resultat = result;
        env.messages.clear();
        EXPECT_FALSE(engine.LesFlettefiler(host.files()));
        EXPECT_EQ(env.messages,
                  QStringList{u"Feil under oppretting av ny fil: "_s + result + u"  (32)"_s});
        EXPECT_EQ(env.read(u"work/mal.flettemal"_s), mal);
        EXPECT_EQ(env.read(u"work/data.xml"_s), data);
    }
}

TEST_F(Merge, AWriteFailureInTheLoopEndsTheRunOnce) {
    // More than the write buffer, so the failure comes from a line write inside the loop.
    QByteArray mal;
    while (mal.size() < 2 * textfiles::kTextBufferSize)
        mal += QByteArray(40, 'x') + "\n";
    host.resultat = u"/dev/full"_s;
    merge(dataFile("k", {"<a>1</a>"}), mal);
    EXPECT_FALSE(ok);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], u"Feil under skriving til /dev/full  (112). Disken er full."_s);
}

// A data file that fails while it is read, at once or after its first lines: four log lines
// name the object, the line last read and the variable being read; the merge goes on with the
// variables read whole.
TEST_F(Merge, AReadErrorInTheDataFileIsLoggedInFourLines) {
    const QByteArray data = dataFile("k", {"<a>1</a>", "<b pris=\"x\">2</b>", "<c>3</c>"});
    struct Case {
        const char* what;
        qsizetype failsAfter;
        QStringList log;
        QByteArray result;
    };
    const std::vector<Case> cases = {
        {"at once",
         0,
         {u" xmlobject: "_s, u" xmlline: "_s, u" variabel nr.: 1 variabel:  verdi: "_s},
         "[k.a][k.b][k.c]\r\n"},
        {"after two variables",
         data.indexOf("<c>"),
         {u" xmlobject: k"_s, u" xmlline: <b>2</b>"_s, u" variabel nr.: 3 variabel:  verdi: "_s},
         "12[k.c]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.write(u"work/mal.flettemal"_s, "[k.a][k.b][k.c]\n");
        env.write(u"work/data.xml"_s, data);
        const qsizetype logged = LogMessagesOnly().size();
        {
            FaultyFile failing(host.data, {.readFailsAfter = c.failsAfter});
            EXPECT_FALSE(engine.LesFlettefiler(host.files()));
        }
        EXPECT_EQ(LogMessagesOnly().mid(logged),
                  QStringList{u"Feil på innlesing av variabler fra XML-fil: "_s + host.data} +
                      c.log);
        EXPECT_EQ(env.read(u"work/ut.fletteresultat"_s), c.result);
    }
}

namespace {

// The merge of a whole template read literally: the text up to the first Ctrl-Z, split at every
// LF, every CR dropped, each line changed variable by variable, each ended with CR LF.
QByteArray literalMerge(QByteArray mal, const merge::MergeEngine& table) {
    if (const qsizetype z = mal.indexOf('\x1A'); z >= 0)
        mal.truncate(z);
    QList<QByteArray> lines = mal.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (QByteArray line : lines) {
        line.replace("\r", "");
        for (int n = 1; n <= table.AntallVariabler(); ++n) {
            const QByteArray& token = table.Variabel(n);
            if (const qsizetype at = line.indexOf(token); at >= 0 && !token.isEmpty())
                line.replace(at, token.size(), table.Verdi(n));
        }
        out += line + "\r\n";
    }
    return out;
}

} // namespace

// The template arrives in pieces of every size, so that tokens, CR LF pairs, lone CRs and Ctrl-Z
// fall across the edge of what was read at once: the result is always the literal one.
TEST_F(Merge, BlocksOfAnySizeGiveTheLiteralResult) {
    env.write(u"work/data.xml"_s,
              dataFile("k", {"<a>A</a>", "<bb>[k.a]</bb>", "<c></c>", "<a>zweite</a>"}));
    const char* pieces[] = {"[k.a]", "[k.bb]", "[k.c]", "[k.", "\r\n", "\r",
                            "\n",    "tekst ", "[",     "]",   "\x1A", "a"};
    std::mt19937 random(8080);
    for (int round = 0; round < 300; ++round) {
        QByteArray mal;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i)
            mal += pieces[random() % std::size(pieces)];
        const qsizetype chunk = qsizetype(1 + random() % 9);
        SCOPED_TRACE(mal.toStdString() + " in pieces of " + std::to_string(chunk));
        env.write(u"work/mal.flettemal"_s, mal);
        {
            FaultyFile pieceByPiece(host.mal, {.readChunk = chunk});
            ok = engine.LesFlettefiler(host.files());
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(env.read(u"work/ut.fletteresultat"_s), literalMerge(mal, engine));
    }
}

TEST_F(Merge, ALineLongerThanTheBuffersIsMergedWhole) {
    const QByteArray middle(3 * textfiles::kTextBufferSize, 'x');
    const QByteArray result =
        merge(dataFile("k", {"<a>1</a>", "<b>2</b>"}), "[k.a]" + middle + "[k.b]\nslutt");
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, "1" + middle + "2\r\nslutt\r\n");
}

// Asked for, the audit names every token of the object that the result still holds and no variable
// has, by line, then every variable that filled nothing; a hint never fails the run.
TEST_F(Merge, TheAuditNamesUnfilledTokensAndUnusedVariables) {
    const QByteArray data = dataFile("k", {"<a>1</a>", "<b>2</b>", "<brukes>x</brukes>"});
    const QByteArray mal = "[k.a] [k.a] [k.ukjent]\n" // a second [k.a] has a variable: no hint
                           "[x.annet] [k.b]\n"        // another object's token is not ours
                           "\n"
                           "[k.[k.b]] [k.ny] [k.a\n"; // the result holds [k.2]; [k.a is no token
    const QStringList hints = {
        u"HINT: Ufylt felt [k.ukjent] i linje 1"_s, u"HINT: Ufylt felt [k.2] i linje 4"_s,
        u"HINT: Ufylt felt [k.ny] i linje 4"_s, u"HINT: Ubrukt variabel [k.brukes]"_s};
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked for" : "not asked for");
        textfiles::SetLogSwitches({.unresolvedTokens = asked});
        const qsizetype logged = LogMessagesOnly().size();
        const int hintsBefore = textfiles::HintCount();
        EXPECT_EQ(merge(data, mal),
                  "1 [k.a] [k.ukjent]\r\n[x.annet] 2\r\n\r\n[k.2] [k.ny] [k.a\r\n");
        EXPECT_TRUE(ok);
        EXPECT_EQ(LogMessagesOnly().mid(logged), asked ? hints : QStringList());
        EXPECT_EQ(textfiles::HintCount() - hintsBefore, asked ? 4 : 0);
    }
}

// A line of known tokens only is filled in one pass; the variables that filled it are used all
// the same. A token repeated beyond what a 16-bit count holds is filled once per variable.
TEST_F(Merge, TheAuditCountsEveryVariableThatFilledAToken) {
    textfiles::SetLogSwitches({.unresolvedTokens = true});
    const QByteArray data = dataFile("k", {"<a>1</a>", "<a>2</a>", "<b>3</b>", "<c>4</c>"});
    const QByteArray many = QByteArray("[k.a]").repeated(70000);
    const qsizetype logged = LogMessagesOnly().size();
    const QByteArray result = merge(data, "[k.a]\n" + many + " [k.b]\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, "1\r\n12" + many.sliced(10) + " 3\r\n");
    EXPECT_EQ(LogMessagesOnly().mid(logged), QStringList{u"HINT: Ubrukt variabel [k.c]"_s});
}

TEST(MergeSwitchScan, ReadsTheFourSwitches) {
    struct Case {
        QStringList args;
        merge::MergeSwitches expected;
    };
    const std::vector<Case> cases = {
        {{u"samflyt"_s, u"-m"_s, u"a"_s, u"-d"_s, u"b"_s, u"-r"_s, u"c"_s, u"-b"_s},
         {u"a"_s, u"b"_s, u"c"_s, true}},
        {{u"samflyt"_s, u"-m"_s, u"a"_s}, {u"a"_s, {}, {}, false}},
        {{u"samflyt"_s, u"-m"_s}, {{}, {}, {}, false}},
        {{u"samflyt"_s, u"-m"_s, u"-b"_s}, {u"-b"_s, {}, {}, true}},
        {{u"samflyt"_s, u"-m"_s, u"a"_s, u"-m"_s, u"b"_s}, {u"b"_s, {}, {}, false}},
        {{u"samflyt"_s, u"-M"_s, u"a"_s, u"-b "_s, u"--caption"_s, u"x"_s}, {{}, {}, {}, false}},
        {{u"-b"_s}, {{}, {}, {}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const merge::MergeSwitches got = runtime::ScanStartOptions(c.args).merge;
        EXPECT_EQ(got.flettemal, c.expected.flettemal);
        EXPECT_EQ(got.fletteData, c.expected.fletteData);
        EXPECT_EQ(got.resultatfil, c.expected.resultatfil);
        EXPECT_EQ(got.batmode, c.expected.batmode);
    }
}
