#include "support/faultyfile.h"
#include "support/testenv.h"

#include "merge/everyobject.h"
#include "merge/mergeengine.h"
#include "platform/names.h"
#include "platform/placeguard.h"
#include "platform/progressline.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"
#include "textfiles/textfile.h"
#include "xmlreader/linereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct RecordingHost : merge::MergeHost {
    QString mal, data, resultat;
    QStringList closedWith, hints, summaries;
    merge::MergeFiles files() const { return {mal, data, resultat}; }
    void closeMainForm(const QString& reason) override { closedWith.append(reason); }
    void hint(QByteArrayView utf8) override { hints.append(QString::fromUtf8(utf8)); }
    void summary(const QString& line) override { summaries.append(line); }
};

struct Object {
    QByteArray name;
    QList<QByteArray> lines;
    bool closed = true;
};

QByteArray dataFile(const QList<Object>& objects,
                    const QByteArray& declaration = "<?xml version=\"1.0\" "
                                                    "encoding=\"iso-8859-1\"?>") {
    QByteArray out = declaration + "\n<rot>\n";
    for (const Object& o : objects) {
        out += "<" + o.name + ">\n";
        for (const QByteArray& l : o.lines)
            out += l + "\n";
        if (o.closed)
            out += "</" + o.name + ">\n";
    }
    return out + "</rot>\n";
}

class EveryObject : public UnitTest {
protected:
    EveryObject() : engine(host) {
        host.mal = env.path(u"work/mal.flettemal"_s);
        host.data = env.path(u"work/data.xml"_s);
        host.resultat = env.path(u"work/ut.fletteresultat"_s);
        textfiles::SetLogEnabled(true);
    }

    bool run(const QByteArray& data, const QByteArray& mal) {
        env.write(u"work/data.xml"_s, data);
        env.write(u"work/mal.flettemal"_s, mal);
        return engine.mergeEveryObject(host.files());
    }

    QString result(qint64 k, qint64 count) const {
        return merge::NumberedName(host.resultat, k, count);
    }
    QByteArray read(qint64 k, qint64 count) const {
        QFile f(result(k, count));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mangler)");
    }
    // The files of the work folder other than the inputs.
    QStringList results() const {
        QStringList names = QDir(env.work()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(u"mal.flettemal"_s);
        names.removeAll(u"data.xml"_s);
        return names;
    }

    RecordingHost host;
    merge::MergeEngine engine;
};

} // namespace

TEST(NumberedName, TheNumberGoesBeforeTheExtensionWithTheCountsWidth) {
    struct Case {
        const char* name;
        qint64 k, count;
        const char* expected;
    };
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const std::vector<Case> cases = {
        {"brev.fletteresultat", 7, 250, "brev-007.fletteresultat"},
        {"brev.fletteresultat", 250, 250, "brev-250.fletteresultat"},
        {"brev.fletteresultat", 1, 1, "brev-1.fletteresultat"},
        {"brev.fletteresultat", 9, 9, "brev-9.fletteresultat"},
        {"brev.fletteresultat", 1, 10, "brev-01.fletteresultat"},
        {"brev", 3, 12, "brev-03"},
        {"mappe.d/brev", 3, 12, "mappe.d/brev-03"},
        {"/a/b.c/brev.txt", 1, 2, "/a/b.c/brev-1.txt"},
        {".skjult", 1, 2, ".skjult-1"},
        {"mappe/.skjult", 2, 2, "mappe/.skjult-2"},
        {"arkiv.tar.gz", 2, 10, "arkiv.tar-02.gz"},
        {"slutt.", 1, 1, "slutt-1."},
        {"brev.txt", 1, 1000000, "brev-0000001.txt"},
        {"brev.txt", 1000000, 1000000, "brev-1000000.txt"},
        {"b.txt", 1, kMax, "b-0000000000000000001.txt"},
        {"b.txt", kMax, kMax, "b-9223372036854775807.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merge::NumberedName(QString::fromUtf8(c.name), c.k, c.count),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(EveryObject, EachObjectGoesToItsOwnResultWithATableStartedAfresh) {
    const QByteArray handWritten = "<?xml version=\"1.0\"?>\n<rot>\n"
                                   "<k>\n<navn>Ola</navn>\n<by>Bergen</by>\n<ekstra>E</ekstra>\n"
                                   "</k>\n"
                                   "\n" // an empty line between two objects is passed over
                                   "<k nr=\"2\">\n<navn>Kari</navn>\n</k>\n"
                                   "<kunde>\n<navn>Per</navn>\n</kunde>\n"
                                   "</rot>\n<k>\n<navn>ikke lest</navn>\n</k>\n";
    ASSERT_TRUE(run(handWritten, "[k.navn] i [k.by] [k.ekstra]|[kunde.navn]\n"));
    EXPECT_EQ(results(), (QStringList{u"ut-1.fletteresultat"_s, u"ut-2.fletteresultat"_s,
                                      u"ut-3.fletteresultat"_s}));
    EXPECT_EQ(read(1, 3), "Ola i Bergen E|[kunde.navn]\r\n");
    // Slots 2 and 3 still hold object 1's variables, and take no part.
    EXPECT_EQ(read(2, 3), "Kari i [k.by] [k.ekstra]|[kunde.navn]\r\n");
    EXPECT_EQ(read(3, 3), "[k.navn] i [k.by] [k.ekstra]|Per\r\n");
    EXPECT_EQ(host.summaries, QStringList{u"FLETTET: 3 av 3 resultatfiler skrevet ("_s +
                                          result(1, 3) + u" til "_s + result(3, 3) + u')'});
    EXPECT_EQ(LogMessagesOnly(), host.summaries);
    EXPECT_EQ(textfiles::ErrorCount(), 0);
    EXPECT_FALSE(QFile::exists(host.resultat)); // the name itself is never written
}

// Every object is read as the first object of a file of its own would be: a differential test
// against the single merge, over objects made to meet every rule of the reader.
TEST_F(EveryObject, EachResultIsWhatTheSingleMergeMakesOfThatObjectAlone) {
    std::mt19937 rng(20);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QList<QByteArray> kinds = {
        "<navn>Ola</navn>",
        "<by sted=\"x\">Bergen</by>",                                   // attributes
        "<lang>" + QByteArray(300, 'x') + "</lang>",                    // cut at 255
        "<" + QByteArray(70, 't') + ">L</" + QByteArray(70, 't') + ">", // token cut at 63
        "<ae>\xC3\xA6\xC3\xB8\xC3\xA5</ae>",                            // letters of a UTF-8 file
        "<tom/>",
        "",
        "\t<tab>T</tab>",
        "<verdi>[k.navn]</verdi>", // a value searched by later ones
        "<navn>Ola igjen</navn>",  // the same tag twice
        "<uten slutt",
        "<amp>A &amp; B</amp>",
    };
    const QByteArray mal = "[k.navn] [k.navn] [k.by] [k.lang]|[k." + QByteArray(70, 't') +
                           "]|[k.ae] [k.tom/] [k.] [k.verdi] [k.uten slutt] [k.amp]\n"
                           "\t[k.tab] [k.v256] [k.v257]\n";
    QList<Object> objects;
    for (int k = 0; k < 12; ++k) {
        Object o{"k", {}};
        const int n = k == 0 ? 256 : k == 1 ? 257 : pick(20); // the table's limit, and past it
        for (int i = 0; i < n; ++i)
            o.lines.append(k < 2 ? "<v" + QByteArray::number(i + 1) + ">" +
                                       QByteArray::number(i + 1) + "</v" +
                                       QByteArray::number(i + 1) + ">"
                                 : kinds[pick(int(kinds.size()))]);
        objects.append(o);
    }
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    ASSERT_TRUE(run(dataFile(objects, declaration), mal));
    const qint64 count = objects.size();
    for (qint64 k = 1; k <= count; ++k) {
        SCOPED_TRACE(k);
        const QByteArray merged = read(k, count);
        env.write(u"work/data.xml"_s, dataFile({objects[k - 1]}, declaration));
        const QString alle = host.resultat;
        host.resultat = env.path(u"work/enkelt"_s);
        ASSERT_TRUE(engine.LesFlettefiler(host.files()));
        host.resultat = alle;
        EXPECT_EQ(merged, env.read(u"work/enkelt"_s));
    }
}

TEST_F(EveryObject, BadDataFilesSayWhatIsWrongAndKeepWhatWasWritten) {
    const QByteArray decl = "<?xml version=\"1.0\"?>\n<rot>\n";
    struct Case {
        const char* name;
        QByteArray data;
        int written;       // results made before the run stopped
        int count;         // the objects counted
        const char* error; // how the log's error line begins, after "FEIL: "
    };
    const std::vector<Case> cases = {
        {"empty file", "", 0, 0, "Fant ingen objekter i "},
        {"no declaration", "<rot>\n<k>\n<a>1</a>\n</k>\n</rot>\n", 0, 0, "Fant ingen objekter i "},
        {"only the root", decl + "</rot>\n", 0, 0, "Fant ingen objekter i "},
        {"the file ends after the root", decl, 0, 0, "Fant ingen objekter i "},
        {"an empty object line", decl + "\n<a>1</a>\n", 0, 0, "Fant ingen objekter i "},
        {"the last object has no end tag", decl + "<k>\n<a>1</a>\n</k>\n<k>\n<a>2</a>\n", 1, 2,
         "Objekt nr. 2 i "},
        {"an object without end tag before another",
         decl + "<k>\n<a>1</a>\n</k>\n<k>\n<a>2</a>\n<k>\n<a>3</a>\n</k>\n</rot>\n", 1, 2,
         "Objekt nr. 2 i "},
        {"a line that is no object", decl + "<k>\n<a>1</a>\n</k>\ntekst\n<k>\n</k>\n", 1, 2,
         "Objekt nr. 2 i "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : results())
            QFile::remove(env.work() + u'/' + name);
        textfiles::ClearLog();
        host.summaries.clear();
        EXPECT_FALSE(run(c.data, "[k.a]\n"));
        for (int k = 1; k <= c.written; ++k)
            EXPECT_EQ(read(k, c.count), QByteArray::number(k) + "\r\n");
        EXPECT_EQ(results().size(), c.written);
        const QStringList log = LogMessagesOnly();
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log[log.size() - 2].startsWith(u"FEIL: "_s + QString::fromUtf8(c.error)))
            << log[log.size() - 2].toStdString();
        EXPECT_TRUE(env.messages.last().startsWith(QString::fromUtf8(c.error)));
        ASSERT_EQ(host.summaries.size(), 1);
        EXPECT_TRUE(host.summaries[0].startsWith(u"FLETTET: "_s + QString::number(c.written)));
    }
    // What each says, in words.
    EXPECT_EQ(env.messages[env.messages.size() - 3],
              u"Objekt nr. 2 i "_s + host.data +
                  u" (k) slutter ikke med </k> før filen er slutt. Flettingen stanser her; 1 "
                  u"resultatfil er skrevet."_s);
    // An object opened again before its end holds an element of its own name, as the single
    // merge reads it: here the file ends before the outer one does.
    EXPECT_EQ(env.messages[env.messages.size() - 2], env.messages[env.messages.size() - 3]);
}

// An object that holds an element of its own name is read as the single merge reads it (the
// element's lines are variables, the first end tag ends them), and the next object begins after
// the object's own end, on one line or many.
TEST_F(EveryObject, AnObjectHoldingAnElementOfItsOwnNameIsReadAsTheSingleMergeReadsIt) {
    const QByteArray mal = "[k.a] [k.k] [k.b] [k.c]\n";
    const QList<QList<QByteArray>> nested = {
        {"<a>1</a>", "<k>", "<b>2</b>", "</k>", "<c>3</c>"},
        {"<a>1</a>", "<k>inne</k>", "<c>3</c>"},
        {"<a>1</a>", "<k>", "<k>", "<b>2</b>", "</k>", "</k>", "<c>3</c>"},
    };
    for (const QList<QByteArray>& lines : nested) {
        SCOPED_TRACE(lines.join(' ').toStdString());
        for (const QString& name : results())
            QFile::remove(env.work() + u'/' + name);
        const QByteArray data =
            dataFile({{"k", lines}, {"k", {"<a>neste</a>", "<c>4</c>"}}, {"k", {"<a>siste</a>"}}});
        ASSERT_TRUE(run(data, mal)) << env.messages.join(u'\n').toStdString();
        EXPECT_EQ(results().size(), 3);
        // The first object alone, merged once: what the single merge makes of it.
        env.write(u"work/data.xml"_s, dataFile({{"k", lines}}));
        const QString alle = host.resultat;
        host.resultat = env.path(u"work/enkelt"_s);
        ASSERT_TRUE(engine.LesFlettefiler(host.files()));
        host.resultat = alle;
        EXPECT_EQ(read(1, 3), env.read(u"work/enkelt"_s));
        QFile::remove(env.path(u"work/enkelt"_s));
        EXPECT_EQ(read(2, 3), QByteArray("neste [k.k] [k.b] 4\r\n"));
        EXPECT_EQ(read(3, 3), QByteArray("siste [k.k] [k.b] [k.c]\r\n"));
    }
}

// A window follows the run result by result and may stop it; what was written stays, and the
// run that was stopped is no failed one.
TEST_F(EveryObject, AWatcherHearsOfEveryResultAndCanStopTheRunAfterOne) {
    struct Watcher : merge::EveryObjectProgress {
        qint64 stopAt = 0;
        QList<std::pair<qint64, qint64>> heard;
        bool written(qint64 k, qint64 total) override {
            heard.append({k, total});
            return k != stopAt;
        }
    };
    const QByteArray data = dataFile(
        {{"k", {"<a>1</a>"}}, {"k", {"<a>2</a>"}}, {"k", {"<a>3</a>"}}, {"k", {"<a>4</a>"}}});
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    const struct {
        const char* name;
        QByteArray file; // the data file's name under work/
        QByteArray data;
    } kinds[] = {
        {"XML", "data.xml", data},
        {"CSV", "data.csv", "a\n1\n2\n3\n4\n"},
    };
    const auto resultFiles = [this] { return results().filter(u"ut-"_s); };
    for (const auto& kind : kinds) {
        for (const qint64 stopAt : {qint64(0), qint64(2), qint64(4)}) {
            SCOPED_TRACE(std::string(kind.name) + " stop at " + std::to_string(stopAt));
            for (const QString& name : resultFiles())
                QFile::remove(env.work() + u'/' + name);
            host.summaries.clear();
            env.write(u"work/"_s + QString::fromLatin1(kind.file), kind.data);
            merge::MergeFiles files = host.files();
            files.fletteData = env.path(u"work/"_s + QString::fromLatin1(kind.file));
            Watcher watcher;
            watcher.stopAt = stopAt;
            merge::EveryObjectOutcome outcome;
            EXPECT_TRUE(engine.mergeEveryObject(files, &watcher, &outcome));
            const qint64 written = stopAt == 0 ? 4 : stopAt;
            QList<std::pair<qint64, qint64>> expected;
            for (qint64 k = 1; k <= written; ++k)
                expected.append({k, 4});
            EXPECT_EQ(watcher.heard, expected);
            EXPECT_EQ(resultFiles().size(), written);
            EXPECT_EQ(outcome.written, written);
            EXPECT_EQ(outcome.total, 4);
            // Stopping after the last result stops nothing.
            EXPECT_EQ(outcome.stoppedByUser, stopAt == 2);
            EXPECT_EQ(outcome.firstResult, result(1, 4));
            EXPECT_EQ(outcome.lastResult, result(written, 4));
            ASSERT_EQ(host.summaries.size(), 1);
            EXPECT_EQ(host.summaries[0].endsWith(u"; avbrutt"_s), stopAt == 2)
                << host.summaries[0].toStdString();
        }
    }
}

// The summary's noun follows its number: one result file is "1 resultatfil".
TEST_F(EveryObject, TheSummaryOfOneResultSaysResultatfil) {
    EXPECT_TRUE(run(dataFile({{"k", {"<a>1</a>"}}}), "[k.a]\n"));
    ASSERT_EQ(host.summaries.size(), 1);
    EXPECT_TRUE(host.summaries[0].startsWith(u"FLETTET: 1 av 1 resultatfil skrevet ("_s))
        << host.summaries[0].toStdString();
    EXPECT_EQ(merge::ResultFiles(0), u"0 resultatfiler"_s);
    EXPECT_EQ(merge::ResultFiles(1), u"1 resultatfil"_s);
    EXPECT_EQ(merge::ResultFiles(2), u"2 resultatfiler"_s);
}

TEST_F(EveryObject, WithoutAResultNameNothingIsWritten) {
    host.resultat.clear();
    EXPECT_FALSE(run(dataFile({{"k", {"<a>1</a>"}}}), "[k.a]\n"));
    EXPECT_EQ(results(), QStringList());
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(u"Med --alle må resultatfilen oppgis (-r RESULTAT)"_s));
    EXPECT_EQ(textfiles::ErrorCount(), 1);
}

// The numbers go into a file's name: a result name that is a folder or a device would put the
// numbered results beside it ("o/-1", ".-1." above the work folder, "/dev/null-1").
TEST_F(EveryObject, AResultNameThatIsNoFileIsRefusedAndNothingIsWritten) {
    env.mkdir(u"work/o"_s);
    const QString fifo = env.path(u"work/fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString name;
        QString what;
    };
    const std::vector<Case> cases = {
        {env.path(u"work/o/"_s), u"en mappe"_s},
        {env.path(u"work/ny/"_s), u"en mappe"_s}, // a folder, though it does not exist yet
        {env.path(u"work/o"_s), u"en mappe"_s},
        {env.path(u"work/.."_s), u"en mappe"_s},
        {u"."_s, u"en mappe"_s},
        {u"o/."_s, u"en mappe"_s},
        {u"/dev/null"_s, u"en enhet eller en annen spesiell fil"_s},
        {fifo, u"en enhet eller en annen spesiell fil"_s},
    };
    const auto everything = [&] {
        QStringList all;
        for (const QString& folder : {env.path(QString()), env.work(), env.path(u"work/o"_s)})
            all += QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        return all;
    };
    env.write(u"work/data.xml"_s, dataFile({{"k", {"<a>1</a>"}}}));
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    const QStringList before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        host.resultat = c.name;
        env.messages.clear();
        EXPECT_FALSE(engine.mergeEveryObject(host.files()));
        EXPECT_EQ(env.messages,
                  QStringList{u"Med --alle må resultatfilen (-r) være navnet på en "
                              u"fil: "_s +
                              c.name + u" er "_s + c.what + u". Ingenting er skrevet."_s});
        EXPECT_EQ(everything(), before);
        const QString numbered = merge::NumberedName(c.name, 1, 1);
        EXPECT_FALSE(QFileInfo::exists(numbered)) << numbered.toStdString();
        if (c.name == u"/dev/null"_s)
            QFile::remove(numbered); // what the refusal is there to prevent, should it come
    }
}

TEST_F(EveryObject, AnObjectOfMoreThan256VariablesIsMergedWithTheFirst256AndSaidSo) {
    QList<QByteArray> lines;
    for (int i = 1; i <= 300; ++i)
        lines.append("<v" + QByteArray::number(i) + ">" + QByteArray::number(i) + "</v" +
                     QByteArray::number(i) + ">");
    ASSERT_TRUE(
        run(dataFile({{"k", lines}, {"k", {"<v1>neste</v1>"}}}), "[k.v1] [k.v256] [k.v257]\n"));
    EXPECT_EQ(read(1, 2), "1 256 [k.v257]\r\n");
    EXPECT_EQ(read(2, 2), "neste [k.v256] [k.v257]\r\n"); // the rest of object 1 was skipped
    EXPECT_EQ(textfiles::WarningCount(), 1);
    EXPECT_TRUE(LogMessagesOnly().contains(u"ADVARSEL: Objekt nr. 1 (k) i "_s + host.data +
                                           u" har flere enn 256 variabler; bare de 256 første "
                                           u"er brukt."_s));
    ASSERT_EQ(host.summaries.size(), 1);
    EXPECT_TRUE(host.summaries[0].endsWith(
        u"; 1 objekt hadde flere enn 256 variabler, og bare de første er brukt"_s));
}

TEST_F(EveryObject, AnUnreadableObjectEndsTheRunWithTheFourLinesAndKeepsTheResultsBefore) {
    const QByteArray data = dataFile({{"k", {"<a>1</a>"}},
                                      {"k", {"<a>2</a>"}},
                                      {"k", {"<a>3</a>", "<b>x</b>"}},
                                      {"k", {"<a>4</a>"}}});
    env.write(u"work/data.xml"_s, data);
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    // The count reads the whole file; the merge's reading fails inside object 3, after "<a>3</a>".
    const qsizetype failAt = data.indexOf("<b>x</b>");
    FaultyFile failing(host.data, {.readFailsAfter = data.size() + failAt});
    EXPECT_FALSE(engine.mergeEveryObject(host.files()));
    EXPECT_EQ(read(1, 4), "1\r\n");
    EXPECT_EQ(read(2, 4), "2\r\n");
    EXPECT_EQ(results().size(), 2);
    const QStringList log = LogMessagesOnly();
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log.mid(0, 4),
              (QStringList{u"Feil på innlesing av variabler fra XML-fil: "_s + host.data,
                           u" xmlobject: k"_s, u" xmlline: <a>3</a>"_s,
                           u" variabel nr.: 2 variabel:  verdi: "_s})); // slot 2 was never filled
    EXPECT_EQ(log[4], u"FLETTET: 2 av 4 resultatfiler skrevet ("_s + result(1, 4) + u" til "_s +
                          result(2, 4) + u')');
}

TEST_F(EveryObject, AFullDiskHalfwayKeepsTheResultsBeforeWhole) {
    QList<Object> objects;
    for (int k = 1; k <= 5; ++k)
        objects.append({"k", {"<a>" + QByteArray::number(k) + "</a>"}});
    env.write(u"work/data.xml"_s, dataFile(objects));
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/ut-3.fletteresultat"_s, "forrige 3\r\n");
    // The folder takes the bytes of two results ("1\r\n" and "2\r\n"), and no more.
    FaultyFile full(result(1, 5), {.writeFailsAfter = 6, .error = ENOSPC});
    EXPECT_FALSE(engine.mergeEveryObject(host.files()));
    EXPECT_EQ(read(1, 5), "1\r\n");
    EXPECT_EQ(read(2, 5), "2\r\n");
    // The one that failed keeps what it held before.
    EXPECT_EQ(read(3, 5), "forrige 3\r\n");
    EXPECT_FALSE(QFile::exists(result(4, 5)));
    EXPECT_EQ(results().size(), 3); // no temporary left behind
    EXPECT_EQ(env.messages, QStringList{u"Feil under lukking av fil: "_s + result(3, 5) +
                                        u"  (112). Disken er full. Den tidligere filen er "
                                        u"beholdt."_s});
    ASSERT_EQ(host.summaries.size(), 1);
    EXPECT_TRUE(host.summaries[0].startsWith(u"FLETTET: 2 av 5 resultatfiler skrevet"_s));
}

TEST_F(EveryObject, NumberedNamesThatExistAreReplacedAsAResultIs) {
    env.write(u"work/ut-1.fletteresultat"_s, "gammel 1\r\n");
    env.write(u"work/ut-2.fletteresultat"_s, "gammel 2\r\n");
    ASSERT_TRUE(run(dataFile({{"k", {"<a>1</a>"}}, {"k", {"<a>2</a>"}}}), "[k.a]\n"));
    EXPECT_EQ(read(1, 2), "1\r\n");
    EXPECT_EQ(read(2, 2), "2\r\n");

    // A read-only one is refused, as a read-only result is; the run stops there.
    ASSERT_EQ(::chmod(QFile::encodeName(result(2, 2)).constData(), 0444), 0);
    EXPECT_FALSE(run(dataFile({{"k", {"<a>x</a>"}}, {"k", {"<a>y</a>"}}}), "[k.a]\n"));
    EXPECT_EQ(read(1, 2), "x\r\n");
    EXPECT_EQ(read(2, 2), "2\r\n");
}

TEST_F(EveryObject, AResultThatWouldReplaceAnInputOrTheProgramsOwnFilesIsRefused) {
    const QString second = result(2, 2);
    const QByteArray data = dataFile({{"k", {"<a>1</a>"}}, {"k", {"<a>2</a>"}}});
    const QByteArray mal = "[k.a]\n";
    auto link = [&](const QString& to, bool hard) {
        const QByteArray from = QFile::encodeName(to);
        const QByteArray name = QFile::encodeName(second);
        ASSERT_EQ(hard ? ::link(from.constData(), name.constData())
                       : ::symlink(from.constData(), name.constData()),
                  0);
    };
    struct Case {
        const char* name;
        std::function<QString()> make; // puts something at the second result's name
    };
    const std::vector<Case> cases = {
        {"the template itself",
         [&] { return host.mal = env.write(u"work/ut-2.fletteresultat"_s, mal); }},
        {"the data file itself",
         [&] { return host.data = env.write(u"work/ut-2.fletteresultat"_s, data); }},
        {"a link to the log",
         [&] {
             QFile log(textfiles::LogFileName());
             EXPECT_TRUE(log.open(QIODevice::Append)); // there is one from the first save on
             log.close();
             link(textfiles::LogFileName(), false);
             return textfiles::LogFileName();
         }},
        {"a hard link to the settings",
         [&] {
             link(settings::SettingsFileName(), true);
             return settings::SettingsFileName();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.mal = env.write(u"work/mal.flettemal"_s, mal);
        host.data = env.write(u"work/data.xml"_s, data);
        QFile::remove(second);
        QFile::remove(result(1, 2));
        const QString target = c.make();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        env.messages.clear();
        EXPECT_FALSE(engine.mergeEveryObject(host.files()));
        EXPECT_EQ(read(1, 2), "1\r\n");
        EXPECT_EQ(env.messages,
                  QStringList{u"Feil under oppretting av ny fil: "_s + second + u"  (32)"_s});
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

// "lnk/.." is the folder above the link's target, as the kernel resolves it, not the folder the
// link is in: a result named through it must not replace a file the run reads or keeps, whether
// that file exists yet or not, in a single merge and in a run over every object.
TEST_F(EveryObject, AResultNamedThroughALinkAndTwoDotsIsCheckedWhereTheKernelPutsIt) {
    const QByteArray data = dataFile({{"k", {"<a>1</a>"}}});
    const QByteArray mal = "[k.a]\n";
    struct Case {
        const char* what;
        bool everyObject;
        std::function<QString()> protect; // makes the protected file's name, at times the file
    };
    const auto protectedFile = [](int i) { return settings::OwnFiles().value(i); };
    const std::vector<Case> cases = {
        {"the template, --alle", true,
         [&] { return host.mal = env.write(u"work/real/ut-1.fletteresultat"_s, mal); }},
        {"the data file, --alle", true,
         [&] { return host.data = env.write(u"work/real/ut-1.fletteresultat"_s, data); }},
        {"the template", false,
         [&] { return host.mal = env.write(u"work/real/ut.fletteresultat"_s, mal); }},
        {"the data file", false,
         [&] { return host.data = env.write(u"work/real/ut.fletteresultat"_s, data); }},
        {"the settings", false, [&] { return protectedFile(0); }},
        {"the personal settings, not made yet", false, [&] { return protectedFile(1); }},
        {"the log, not made yet", false,
         [&] {
             QFile::remove(protectedFile(2));
             return protectedFile(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.mal = env.write(u"work/mal.flettemal"_s, mal);
        host.data = env.write(u"work/data.xml"_s, data);
        const QString target = c.protect();
        ASSERT_FALSE(target.isEmpty());
        const QFileInfo info(target);
        // lnk leads to a folder below the protected file's, so lnk/.. is the protected file's.
        const QString below = info.absolutePath() + u"/under"_s;
        ASSERT_TRUE(QDir().mkpath(below));
        const QString lnk = env.path(u"work/lnk"_s);
        QFile::remove(lnk);
        ASSERT_EQ(
            ::symlink(QFile::encodeName(below).constData(), QFile::encodeName(lnk).constData()), 0);
        const QString base =
            c.everyObject ? info.fileName().replace(u"-1."_s, u"."_s) : info.fileName();
        host.resultat = lnk + u"/../"_s + base;
        QFile fileBefore(target);
        const QByteArray bytesBefore =
            fileBefore.open(QIODevice::ReadOnly) ? fileBefore.readAll() : QByteArray("(mangler)");
        fileBefore.close();
        env.messages.clear();
        EXPECT_FALSE(c.everyObject ? engine.mergeEveryObject(host.files())
                                   : engine.LesFlettefiler(host.files()));
        const QString written =
            c.everyObject ? merge::NumberedName(host.resultat, 1, 1) : host.resultat;
        EXPECT_EQ(env.messages,
                  QStringList{u"Feil under oppretting av ny fil: "_s + written + u"  (32)"_s});
        QFile after(target);
        EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray("(mangler)"),
                  bytesBefore);
        QFile::remove(lnk);
    }
}

// The guard answers as SamePlace against each file would, for names of every kind.
TEST_F(EveryObject, PlaceGuardAnswersAsSamePlace) {
    const QString w = env.work();
    env.write(u"work/mal"_s, "m");
    env.write(u"work/data"_s, "d");
    env.mkdir(u"work/under"_s);
    ASSERT_EQ(::link(QFile::encodeName(w + u"/mal"_s).constData(),
                     QFile::encodeName(w + u"/hard"_s).constData()),
              0);
    ASSERT_EQ(::symlink("mal", QFile::encodeName(w + u"/lenke"_s).constData()), 0);
    ASSERT_EQ(::symlink("under", QFile::encodeName(w + u"/mappelenke"_s).constData()), 0);
    ASSERT_EQ(::symlink("ny", QFile::encodeName(w + u"/tillenke"_s).constData()), 0);
    ASSERT_EQ(::symlink("lokke", QFile::encodeName(w + u"/lokke"_s).constData()), 0);
    const QStringList files = {w + u"/mal"_s, u"data"_s, w + u"/under/ny"_s, w + u"/tillenke"_s,
                               QString()};
    const platform::PlaceGuard guard(files);
    const QStringList names = {
        w + u"/mal"_s,
        u"mal"_s,
        u"./under/../mal"_s,
        w + u"/hard"_s,
        w + u"/lenke"_s,
        u"data"_s,
        w + u"/data"_s,
        u"mappelenke/ny"_s,
        w + u"/under/ny"_s,
        u"ny"_s,
        u"tillenke"_s,
        u"lokke"_s,
        u"under/annen"_s,
        u"mappelenke/x"_s,
        u"/"_s,
        QString(),
        w + u"/ukjent/mappe/x"_s,
        u"annen"_s,
    };
    for (const QString& name : names) {
        bool same = false;
        for (const QString& file : files)
            same = same || platform::SamePlace(name, file);
        EXPECT_EQ(guard.clashes(name), same) << name.toStdString();
    }
}

TEST_F(EveryObject, TheAuditReportsForEachResultFile) {
    textfiles::SetLogSwitches({.unresolvedTokens = true});
    ASSERT_TRUE(run(dataFile({{"k", {"<a>1</a>", "<b>x</b>"}}, {"k", {"<a>2</a>"}}}),
                    "[k.a]\n[k.b] [k.c]\n"));
    const QStringList expected = {
        u"KONTROLL: "_s + result(1, 2),        u"HINT: Ufylt felt [k.c] i linje 2"_s,
        u"KONTROLL: "_s + result(2, 2),        u"HINT: Ufylt felt [k.b] i linje 2"_s,
        u"HINT: Ufylt felt [k.c] i linje 2"_s,
    };
    EXPECT_EQ(host.hints, expected);
    EXPECT_EQ(LogMessagesOnly().mid(0, 5), expected);
    EXPECT_EQ(textfiles::HintCount(), 3);
}

// Counting the objects reads the whole file, which may name an encoding anywhere; the merge
// still starts with the encoding that was in force before the run.
TEST_F(EveryObject, CountingLeavesTheReadersEncodingAsItFoundIt) {
    xmlreader::SetXmlEncoding(u"UTF-8"_s);
    const QByteArray data = "<?xml version=\"1.0\"?>\n<rot>\n<k>\n<a>\xC3\xB8</a>\n</k>\n"
                            "<k>\n<merk>encoding=\"iso-8859-1\"</merk>\n<a>\xC3\xB8</a>\n</k>\n"
                            "</rot>\n";
    ASSERT_TRUE(run(data, "[k.a]\n"));
    EXPECT_EQ(read(1, 2), "\xF8\r\n");
    EXPECT_EQ(read(2, 2), "\xC3\xB8\r\n"); // repaired no more after the line that names iso
}

// A million objects: the count and the numbers' width hold; the first result cannot be made (a
// folder stands in its place), so the run ends at once, having read the file through.
TEST_F(EveryObject, AMillionObjectsAreCountedAndNumberedWithSevenDigits) {
    QByteArray data = "<?xml version=\"1.0\"?>\n<rot>\n";
    data.reserve(data.size() + 1000000 * 9 + 8);
    for (int k = 0; k < 1000000; ++k)
        data += "<k>\n</k>\n";
    data += "</rot>\n";
    env.mkdir(u"work/ut-0000001.fletteresultat"_s);
    EXPECT_FALSE(run(data, "x\n"));
    ASSERT_EQ(host.summaries.size(), 1);
    EXPECT_EQ(host.summaries[0], u"FLETTET: 0 av 1000000 resultatfiler skrevet"_s);
    ASSERT_FALSE(env.messages.isEmpty());
    EXPECT_TRUE(env.messages.last().contains(u"ut-0000001.fletteresultat"_s));
}

namespace {

// The terminal, the clock and what reaches standard error, as a test sets them.
struct FakeTerminal {
    bool terminal = true;
    qint64 now = 0;
    QByteArray written;
    platform::Seam<platform::ProgressCalls>::Scoped scoped{
        platform::ProgressOutput(),
        {[this] { return terminal; }, [this] { return now; },
         [this](QByteArrayView bytes) { written += bytes.toByteArray(); }}};
};

} // namespace

TEST(ProgressLine, ShowsOnATerminalAfterASecondAndIsClearedAtTheEnd) {
    const QByteArray erase = "\r\x1b[K";
    FakeTerminal t;
    {
        platform::ProgressLine line(u"objekter"_s);
        t.now = 500;
        line.update(1, 10);
        EXPECT_EQ(t.written, QByteArray()); // a short run shows nothing
        t.now = 1000;
        line.update(2, 10);
        EXPECT_EQ(t.written, erase + "2 av 10 objekter, 2 per sekund");
        t.now = 1050;
        line.update(3, 10); // not yet: at most ten times a second
        t.now = 2000;
        line.update(8, 10);
        EXPECT_EQ(t.written, erase + "2 av 10 objekter, 2 per sekund" + erase +
                                 "8 av 10 objekter, 4 per sekund");
        t.written.clear();
        // Anything else for standard error makes room first; the next update draws again.
        platform::ClearProgressLine();
        EXPECT_EQ(t.written, erase);
        t.now = 2010;
        line.update(9, 10);
        EXPECT_EQ(t.written, erase + erase + "9 av 10 objekter, 4 per sekund");
        t.written.clear();
    }
    EXPECT_EQ(t.written, erase); // cleared at the end

    // Not a terminal: nothing at all, however long the run.
    FakeTerminal pipe;
    pipe.terminal = false;
    {
        platform::ProgressLine line(u"objekter"_s);
        pipe.now = 100000;
        line.update(5, 10);
    }
    EXPECT_EQ(pipe.written, QByteArray());
}

TEST(ProgressLine, TheRateHoldsAtTheCountersLimits) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    EXPECT_EQ(platform::ProgressLine::text(0, 0, 0, u"objekter"_s),
              u"0 av 0 objekter, 0 per sekund"_s);
    EXPECT_EQ(platform::ProgressLine::text(kMax, kMax, kMax, u"x"_s),
              u"9223372036854775807 av 9223372036854775807 x, 1000 per sekund"_s);
    EXPECT_EQ(platform::ProgressLine::text(1000000, 1000000, 1, u"x"_s),
              u"1000000 av 1000000 x, 1000000000 per sekund"_s);
}

TEST_F(EveryObject, ALongRunShowsItsProgressOnlyOnStandardError) {
    FakeTerminal t;
    int calls = 0;
    // Each look at the clock is a second later: every object is worth a line.
    platform::Seam<platform::ProgressCalls>::Scoped slow(
        platform::ProgressOutput(),
        {[] { return true; }, [&calls] { return qint64(1000) * calls++; },
         [&t](QByteArrayView bytes) { t.written += bytes.toByteArray(); }});
    QList<Object> objects;
    for (int k = 1; k <= 3; ++k)
        objects.append({"k", {"<a>" + QByteArray::number(k) + "</a>"}});
    ASSERT_TRUE(run(dataFile(objects), "[k.a]\n"));
    EXPECT_TRUE(t.written.startsWith("\r\x1b[K1 av 3 objekter")) << t.written.toStdString();
    EXPECT_TRUE(t.written.contains("3 av 3 objekter"));
    EXPECT_TRUE(t.written.endsWith("\r\x1b[K"));
    for (const QString& line : textfiles::LogLines())
        EXPECT_FALSE(line.contains(u" av 3 objekter"_s));
}

// The template is opened once and read again from its start for every object: each result is
// the whole template, line ends, a lone CR and the Ctrl-Z that ends it read as the first time.
TEST_F(EveryObject, EveryResultHasTheWholeTemplate) {
    const QByteArray mal =
        "a\r\n[k.a]\rb\n\n" + QByteArray(2 * 1024 * 1024, 'x') + "\n[k.a]\x1Aikke\n";
    const QByteArray expected = "a\r\n1b\r\n\r\n" + QByteArray(2 * 1024 * 1024, 'x') + "\r\n";
    ASSERT_TRUE(
        run(dataFile({{"k", {"<a>1</a>"}}, {"k", {"<a>2</a>"}}, {"k", {"<a>3</a>"}}}), mal));
    for (int k = 1; k <= 3; ++k) {
        QByteArray want = expected;
        want.replace("1b", QByteArray::number(k) + "b");
        EXPECT_EQ(read(k, 3), want + QByteArray::number(k) + "\r\n") << k;
    }
}
