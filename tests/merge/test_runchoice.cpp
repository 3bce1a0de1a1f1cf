/*
 * Runs the merge engine from end to end on files on disk and checks what a run choice does to the
 * outcome. A test writes a template and a data file, or takes a fixture, sets up a choice and
 * calls the fixture class's run helper. It then compares the names in the result folder, the bytes
 * written, the lines the host received and the program log. Host and log gather lines across the
 * runs of one test, so a test that runs more than once has to clear them or count with that in
 * mind.
 */
#include "support/testenv.h"

#include "merge/mergeengine.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace merge;

namespace {

const QString kFixtures = QStringLiteral(SAMFLYT_SOURCE_DIR "/tests/datasource/fixtures/");

struct RecordingHost : MergeHost {
    QStringList closedWith, summaries, notices;
    void closeMainForm(const QString& reason) override { closedWith.append(reason); }
    void summary(const QString& line) override { summaries.append(line); }
    void notice(const QString& line) override { notices.append(line); }
};

// Each inner list becomes one <k> object with a field per line, which is why the templates say
// [k.nr]. Values go in unescaped, so a caller must pass bytes that are valid in ISO-8859-1 XML.
QByteArray xmlData(const QList<QList<QByteArray>>& objects) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<rot>\n";
    for (const QList<QByteArray>& lines : objects)
        out += "<k>\n" + lines.join('\n') + "\n</k>\n";
    return out + "</rot>\n";
}

class RunChoices : public UnitTest {
protected:
    RunChoices() : engine(host) { textfiles::SetLogEnabled(true); }

    // The template path is fixed, and the result is taken relative to the test's own folder. The
    // data path is used as given, because the fixtures lie in the source tree.
    bool run(const QString& data, const QString& result, const RunChoice& choice,
             const QString& objekt = {}) {
        return engine.run({env.path(u"work/mal.flettemal"_s),
                           data,
                           env.path(result),
                           {.objectName = objekt, .sheet = {}, .separator = {}}},
                          choice);
    }
    // Hidden files are listed too, so a result whose name began with a dot would show up here. A
    // missing folder gives an empty list.
    QStringList results(const QString& folder = u"work/ut"_s) const {
        return QDir(env.path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList logged(const QString& part) const { return textfiles::LogLines().filter(part); }

    // Declared before the engine, since members are built in this order and the engine's
    // constructor is handed the host.
    RecordingHost host;
    MergeEngine engine;
};

TEST_F(RunChoices, ResultsAreNamedFromTheDataInTheFolderOfTheResultName) {
    env.write(u"work/mal.flettemal"_s, "[k.nr] [k.navn]\n");
    env.write(u"work/data.xml"_s, xmlData({{"<nr>10234</nr>", "<navn>Hansen</navn>"},
                                           {"<nr>../../x</nr>", "<navn>Olsen</navn>"},
                                           {"<nr>10234</nr>", "<navn>Berg</navn>"},
                                           {"<nr></nr>", "<navn>Dahl</navn>"}}));
    env.mkdir(u"work/ut"_s);
    RunChoice alle;
    alle.alle = true;
    ASSERT_TRUE(run(env.path(u"work/data.xml"_s), u"work/ut/faktura-[k.nr].txt"_s, alle));
    // The list is in name order, not object order. Slashes in ../../x became underscores, and the
    // third object repeats 10234, so it gets its number, one digit wide for four objects.
    EXPECT_EQ(results(), (QStringList{u"faktura-.._.._x.txt"_s, u"faktura-.txt"_s,
                                      u"faktura-10234-3.txt"_s, u"faktura-10234.txt"_s}));
    EXPECT_EQ(env.read(u"work/ut/faktura-10234-3.txt"_s), "10234 Berg\r\n");
    EXPECT_EQ(env.read(u"work/ut/faktura-.txt"_s), " Dahl\r\n");
    EXPECT_EQ(logged(u"resultatnavnet"_s).size(), 1);
    // The two names are those of the first and last object in the data, 1 and 4, not the first and
    // last in sorted order.
    EXPECT_EQ(host.summaries.value(0), u"FLETTET: 4 av 4 resultatfiler skrevet ("_s +
                                           env.path(u"work/ut/faktura-10234.txt"_s) + u" til "_s +
                                           env.path(u"work/ut/faktura-.txt"_s) + u')');
}

// A filled name is refused where any result would be: the template is never written over.
TEST_F(RunChoices, AFilledNameOfTheTemplateIsRefused) {
    const QByteArray mal = "[k.navn]\n";
    env.write(u"work/mal.flettemal"_s, mal);
    env.write(u"work/data.xml"_s, xmlData({{"<navn>mal.flettemal</navn>"}}));
    RunChoice alle;
    alle.alle = true;
    // Filled in, the name is work/mal.flettemal, the very path of the template.
    EXPECT_FALSE(run(env.path(u"work/data.xml"_s), u"work/[k.navn]"_s, alle));
    EXPECT_EQ(env.read(u"work/mal.flettemal"_s), mal);
}

// The same objects from every kind of data file: chosen by value, numbered by their place in
// the whole file, named from a field.
TEST_F(RunChoices, ObjectsAreChosenByValueFromEveryKindOfDataFile) {
    env.write(u"work/mal.flettemal"_s, "[kunder.navn]\n");
    for (const QString& fixture :
         {u"kunder-utf8-semikolon.csv"_s, u"kunder.ods"_s, u"kunder.xlsx"_s}) {
        SCOPED_TRACE(fixture.toStdString());
        QDir(env.path(u"work/ut"_s)).removeRecursively();
        env.mkdir(u"work/ut"_s);
        RunChoice choice;
        choice.alle = true;
        choice.hvor = {u"by=Tromsø"_s};
        // Cleared on each pass so that value(0) below is this fixture's summary and not the first
        // one's.
        host.summaries.clear();
        ASSERT_TRUE(
            run(kFixtures + fixture, u"work/ut/b-[kunder.postnr].txt"_s, choice, u"kunder"_s));
        EXPECT_EQ(results(), QStringList{u"b-0007.txt"_s});
        EXPECT_TRUE(host.summaries.value(0).startsWith(
            u"FLETTET: 1 resultatfil skrevet for 1 valgte av 3 objekter"_s))
            << host.summaries.value(0).toStdString();
        // Number and value conditions must both hold, and the Tromsø customer is object 2, outside
        // 1,3-4. Left in place, the condition would leave nothing chosen.
        choice.hvor.clear();
        choice.utvalg = u"1,3-4"_s;
        QDir(env.path(u"work/ut"_s)).removeRecursively();
        env.mkdir(u"work/ut"_s);
        ASSERT_TRUE(run(kFixtures + fixture, u"work/ut/b.txt"_s, choice, u"kunder"_s));
        EXPECT_EQ(results(), (QStringList{u"b-1.txt"_s, u"b-3.txt"_s}));
    }
    // The fixtures hold three objects, so 4 in 1,3-4 goes past the end once per fixture. The
    // notices are not cleared between passes, hence three.
    EXPECT_EQ(host.notices.filter(u"går forbi det siste objektet"_s).size(), 3);
}

TEST_F(RunChoices, ChoicesByNumberKeepTheWholeFilesWidth) {
    env.write(u"work/mal.flettemal"_s, "[k.nr]\n");
    QList<QList<QByteArray>> objects;
    for (int k = 1; k <= 12; ++k)
        objects.append({"<nr>" + QByteArray::number(k) + "</nr>"});
    env.write(u"work/data.xml"_s, xmlData(objects));
    env.mkdir(u"work/ut"_s);
    RunChoice choice;
    choice.alle = true;
    choice.utvalg = u"2-3,9"_s;
    ASSERT_TRUE(run(env.path(u"work/data.xml"_s), u"work/ut/b.txt"_s, choice));
    // Three objects are chosen, but the numbers are two digits wide because the file holds twelve.
    EXPECT_EQ(results(), (QStringList{u"b-02.txt"_s, u"b-03.txt"_s, u"b-09.txt"_s}));
    EXPECT_EQ(env.read(u"work/ut/b-09.txt"_s), "9\r\n");
    EXPECT_TRUE(host.notices.isEmpty());
    // A list that cannot be read writes nothing.
    QDir(env.path(u"work/ut"_s)).removeRecursively();
    env.mkdir(u"work/ut"_s);
    choice.utvalg = u"2-"_s;
    EXPECT_FALSE(run(env.path(u"work/data.xml"_s), u"work/ut/b.txt"_s, choice));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(logged(u"FEIL: --utvalg «2-» kan ikke leses"_s).size(), 1);
    // Without --alle a choice has nothing to choose from.
    choice.alle = false;
    // A readable list again, so that the refusal below comes from the missing --alle and not from
    // the list.
    choice.utvalg = u"2"_s;
    EXPECT_FALSE(run(env.path(u"work/data.xml"_s), u"work/ut/b.txt"_s, choice));
    EXPECT_TRUE(results().isEmpty());
}

// A strict run writes no result that still holds a token of the object; the others are
// written, a single merge keeps the earlier result, and each refusal is an error.
TEST_F(RunChoices, AStrictRunRefusesResultsWithHoles) {
    // Repeated tokens take the object's repeated fields in turn: object 1 has a twice and gives "1
    // x 2". Object 2 has one a, so the second [k.a] stays open, and object 3 has no b.
    env.write(u"work/mal.flettemal"_s, "[k.a] [k.b] [k.a]\n");
    env.write(u"work/data.xml"_s, xmlData({{"<a>1</a>", "<a>2</a>", "<b>x</b>"},
                                           {"<a>1</a>", "<b>y</b>"},
                                           {"<a>1</a>", "<a>2</a>"}}));
    env.mkdir(u"work/ut"_s);
    RunChoice choice;
    choice.alle = true;
    choice.streng = true;
    // The count may already be above zero, so the test compares the difference.
    const int errors = textfiles::ErrorCount();
    EXPECT_FALSE(run(env.path(u"work/data.xml"_s), u"work/ut/b.txt"_s, choice));
    EXPECT_EQ(results(), QStringList{u"b-1.txt"_s});
    EXPECT_EQ(env.read(u"work/ut/b-1.txt"_s), "1 x 2\r\n");
    EXPECT_EQ(host.notices,
              (QStringList{u"FEIL: Objekt nr. 2 har ufylte felt [k.a]: "_s +
                               env.path(u"work/ut/b-2.txt"_s) + u" er ikke skrevet."_s,
                           u"FEIL: Objekt nr. 3 har ufylte felt [k.b]: "_s +
                               env.path(u"work/ut/b-3.txt"_s) + u" er ikke skrevet."_s}));
    EXPECT_EQ(textfiles::ErrorCount() - errors, 2);
    EXPECT_TRUE(
        host.summaries.value(0).endsWith(u"; 2 objekter med ufylte felt er ikke skrevet"_s));

    // A single merge keeps the result it would have replaced.
    env.write(u"work/mal.flettemal"_s, "[k.a] [k.c]\n");
    env.write(u"work/ut/en.txt"_s, "forrige\r\n");
    choice.alle = false;
    EXPECT_FALSE(run(env.path(u"work/data.xml"_s), u"work/ut/en.txt"_s, choice));
    EXPECT_EQ(env.read(u"work/ut/en.txt"_s), "forrige\r\n");
    // Without it, the same result is written with its hole, as always.
    choice.streng = false;
    EXPECT_TRUE(run(env.path(u"work/data.xml"_s), u"work/ut/en.txt"_s, choice));
    EXPECT_EQ(env.read(u"work/ut/en.txt"_s), "1 [k.c]\r\n");
}

} // namespace
