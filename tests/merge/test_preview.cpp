/*
 * Merges small templates with data files in memory and checks the lines shown for each object. A
 * test writes its files to the work folder, opens them with MergePreview and asks for pages, which
 * are numbered from 1. An empty string from open means success; other text is the reason it
 * stopped. The last test also runs MergeEngine on the same files and holds each page against the
 * result file of the same number.
 */
#include "support/testenv.h"

#include "merge/everyobject.h"
#include "merge/mergeengine.h"
#include "merge/preview.h"
#include "platform/ansi.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(SAMFLYT_SOURCE_DIR "/tests/datasource/fixtures/");

class Preview : public UnitTest {
protected:
    // The page's lines, each unfilled token between braces.
    static QStringList shown(const QList<merge::PreviewLine>& page) {
        QStringList out;
        for (const merge::PreviewLine& line : page) {
            QString text = line.text;
            // Goes from the last range to the first, closing brace before opening, since an insert
            // shifts only what stands after it. With "Ola [k.by]" and the range 4, 6 the brace }
            // goes in at 10, then { at 4, giving "Ola {[k.by]}".
            for (auto it = line.unfilled.crbegin(); it != line.unfilled.crend(); ++it) {
                text.insert(it->first + it->second, u'}');
                text.insert(it->first, u'{');
            }
            out.append(text);
        }
        return out;
    }
    // Names only: a file added or removed shows up here, a changed content does not.
    QStringList files() const { return QDir(env.work()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

// Object k merged by the merge's own rule: only the first occurrence of a token in a line is
// filled, a token no variable has stays, and both are marked; nothing is written.
TEST_F(Preview, EachObjectIsMergedInMemoryWithItsUnfilledTokensMarked) {
    // The literal is split after \x1a because the e of "etter" is a hex digit and would be read as
    // part of the escape.
    env.write(u"work/mal.flettemal"_s, "Kj\xe6re [k.navn]\r\n[k.navn] [k.by] [k.ukjent] [k.navn]\n"
                                       "[annet.navn] uten\r tegn\n[k.by\n\x1a"
                                       "etter slutten\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rot>\n"
                                  "<k>\n<navn>Åse</navn>\n<by>Bø</by>\n</k>\n"
                                  "<k>\n<navn>Ola</navn>\n</k>\n</rot>\n");
    const QStringList before = files();
    merge::MergePreview preview;
    ASSERT_EQ(preview.open({env.path(u"work/mal.flettemal"_s), env.path(u"work/data.xml"_s),
                            env.path(u"work/ut.txt"_s)}),
              QString());
    ASSERT_EQ(preview.count(), 2);
    EXPECT_EQ(preview.objectName(1), u"k"_s);
    EXPECT_EQ(shown(preview.page(1)),
              (QStringList{u"Kjære Åse"_s, u"Åse Bø {[k.ukjent]} {[k.navn]}"_s,
                           u"[annet.navn] uten tegn"_s, u"[k.by"_s}));
    // The second object has no by, so its token stays and is marked; the value from the first
    // object must not carry over.
    EXPECT_EQ(shown(preview.page(2)),
              (QStringList{u"Kjære Ola"_s, u"Ola {[k.by]} {[k.ukjent]} {[k.navn]}"_s,
                           u"[annet.navn] uten tegn"_s, u"[k.by"_s}));
    EXPECT_TRUE(preview.page(0).isEmpty());
    EXPECT_TRUE(preview.page(3).isEmpty());
    EXPECT_EQ(files(), before) << "a preview writes nothing";

    // Opened again, the data file is read afresh.
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\"?>\n<rot>\n<k>\n<navn>Per</navn>\n</k>\n");
    // The result path is left empty here, and open still succeeds.
    ASSERT_EQ(preview.open({env.path(u"work/mal.flettemal"_s), env.path(u"work/data.xml"_s), {}}),
              QString());
    EXPECT_EQ(preview.count(), 1);
    EXPECT_EQ(shown(preview.page(1)).value(0), u"Kjære Per"_s);
}

// Every kind of data file the program reads gives the same letters.
TEST_F(Preview, EveryKindOfDataFileGivesItsObjects) {
    const char* const kinds[] = {"kunder.ods", "kunder.xlsx", "kunder-calc.xlsx",
                                 "kunder-utf8-semikolon.csv", "kunder-cp1252-strek.csv"};
    for (const char* file : kinds) {
        SCOPED_TRACE(file);
        const QString data = kFixtures + QString::fromUtf8(file);
        // The file name without its last suffix is the object name the tokens need: kunder.ods is
        // asked for as [kunder.navn].
        const QByteArray object = platform::toAnsi(QFileInfo(data).completeBaseName());
        env.write(u"work/mal.flettemal"_s,
                  "Til [" + object + ".navn] i [" + object + ".by] [" + object + ".ukjent]\n");
        merge::MergePreview preview;
        ASSERT_EQ(preview.open({env.path(u"work/mal.flettemal"_s), data, {}}), QString());
        ASSERT_EQ(preview.count(), 3);
        const QString unknown = u"{["_s + QString::fromLatin1(object) + u".ukjent]}"_s;
        EXPECT_EQ(shown(preview.page(1)),
                  QStringList{u"Til Bjørg Ærø Håkonsen i Ålesund "_s + unknown});
        // The template holds no bar, so the one expected here comes out of the data itself.
        EXPECT_EQ(shown(preview.page(3)),
                  QStringList{u"Til Zoë Müller i Kjøpmannsgata 1 | 7013 "_s + unknown});
    }
}

// What stops the reading is said, in the merge's words.
TEST_F(Preview, MissingFilesAndEmptyDataSayWhy) {
    env.write(u"work/mal.flettemal"_s, "x\n");
    env.write(u"work/tom.xml"_s, "<?xml version=\"1.0\"?>\n<rot>\n</rot>\n");
    merge::MergePreview preview;
    EXPECT_EQ(preview.open({env.path(u"work/ingen"_s), env.path(u"work/tom.xml"_s), {}}),
              u"Finner ikke kildefil for samflyt!"_s);
    EXPECT_EQ(preview.open({env.path(u"work/mal.flettemal"_s), env.path(u"work/ingen"_s), {}}),
              u"Finner ikke fil med fletteinformasjon!"_s);
    EXPECT_EQ(preview.open({env.path(u"work/mal.flettemal"_s), env.path(u"work/tom.xml"_s), {}}),
              u"Fant ingen objekter i "_s + env.path(u"work/tom.xml"_s) + u'.');
    // The earlier failures used the same preview object, and after the last one it holds no
    // objects.
    EXPECT_EQ(preview.count(), 0);
}

// What the preview shows is, byte for byte, what a run over every object writes.
TEST_F(Preview, EachPageIsTheResultTheMergeWrites) {
    struct QuietHost : merge::MergeHost {
        void closeMainForm(const QString&) override {}
    } host;
    env.write(u"work/mal.flettemal"_s,
              "Kj\xe6re [k.navn] [k.navn]\r\n\r\n[k.by][k.navn][k.ukjent]\rslutt\n[k.by");
    // The order of the variables decides the result. In the first object navn puts in [k.by],
    // which the later by turns into Bø. In the second, by comes first and puts in [k.navn], so
    // line three starts as [k.navn][k.navn] and ends as Ola[k.navn].
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<rot>\n"
                                  "<k>\n<navn>[k.by]</navn>\n<by>B\xf8</by>\n</k>\n"
                                  "<k>\n<by>[k.navn]</by>\n<navn>Ola</navn>\n</k>\n"
                                  "<k>\n<tom/>\n</k>\n</rot>\n");
    const merge::MergeFiles files{env.path(u"work/mal.flettemal"_s), env.path(u"work/data.xml"_s),
                                  env.path(u"work/ut.txt"_s)};
    merge::MergeEngine engine(host);
    ASSERT_TRUE(engine.mergeEveryObject(files));
    merge::MergePreview preview;
    ASSERT_EQ(preview.open(files), QString());
    ASSERT_EQ(preview.count(), 3);
    for (qint64 k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        QByteArray shown;
        // Each line gets CR LF, also the last one, which has no line end in the template.
        for (const merge::PreviewLine& line : preview.page(k))
            shown += platform::toAnsi(line.text) + "\r\n";
        // The object number goes before the suffix: ut.txt becomes ut-2.txt for the second object.
        EXPECT_EQ(shown, env.read(u"work/ut-"_s + QString::number(k) + u".txt"_s));
    }
}
