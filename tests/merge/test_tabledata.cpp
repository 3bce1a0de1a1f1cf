#include "support/failingcall.h"
#include "support/testenv.h"

#include "merge/everyobject.h"
#include "merge/mergeengine.h"
#include "platform/fileio.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(SAMFLYT_SOURCE_DIR "/tests/datasource/fixtures/");

QByteArray fixture(const QString& name) {
    QFile f(kFixtures + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mangler)");
}

struct Host : merge::MergeHost {
    QStringList closedWith;
    void closeMainForm(const QString& reason) override { closedWith.append(reason); }
};

struct View : merge::VariableView {
    QString caption;
    QStringList rows;
    void clearVariables() override { rows.clear(); }
    void setObjectCaption(const QString& objectName) override { caption = objectName; }
    void setVariableRow(int row, const QString& name, const QString& value) override {
        EXPECT_EQ(row, rows.size());
        rows.append(name + u'=' + value);
    }
};

class TableData : public UnitTest {
protected:
    TableData() : engine(host, &view) { textfiles::SetLogEnabled(true); }

    merge::MergeFiles files(const QString& data, const merge::DataOptions& options = {}) {
        return {env.path(u"work/mal.flettemal"_s), data, env.path(u"work/ut.txt"_s), options};
    }
    QByteArray read(const QString& name) const {
        QFile f(env.path(u"work/"_s + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mangler)");
    }
    QStringList results() const {
        QStringList names = QDir(env.work()).entryList(QDir::Files, QDir::Name);
        names.removeAll(u"mal.flettemal"_s);
        names.removeAll(u"data.csv"_s);
        return names;
    }

    Host host;
    View view;
    merge::MergeEngine engine;
};

// The customer list as every spreadsheet program and every kind of delimited text gives it:
// the same letters, byte for byte, from each.
const QByteArray kTemplate = "Til [kunder.navn], [kunder.postnr] [kunder.by]\n"
                             "Bel\xF8p [kunder.bel\xF8p] ([kunder.andel]) [kunder.dato] "
                             "[kunder.medlem]\n"
                             "Merknad: [kunder.merknad]\n";
const QByteArray kLetters[] = {
    "Til Bj\xF8rg \xC6r\xF8 H\xE5konsen, 0150 \xC5lesund\r\n"
    "Bel\xF8p 1\xA0"
    "234,50 (26%) 15.03.2023 SANN\r\n"
    "Merknad: sa \"hei\"; takk, og \xAB"
    "farvel\xBB\r\n",
    "Til \xD8ystein \xC5sen, 0007 Troms\xF8\r\n"
    "Bel\xF8p -3,50 (100%) 31.12.1999 USANN\r\n"
    "Merknad: to\r\nlinjer\r\n",
    "Til Zo\xEB M\xFCller, 9990 Kj\xF8pmannsgata 1 | 7013\r\n"
    "Bel\xF8p 0,00 (50%) 29.02.2024 SANN\r\n"
    "Merknad: pris 12 \x80 | i alt\r\n",
};

} // namespace

TEST_F(TableData, EveryReaderGivesTheSameLetters) {
    env.write(u"work/mal.flettemal"_s, kTemplate);
    const merge::DataOptions kunder{u"kunder"_s, {}, {}};
    for (const char* fixture :
         {"kunder.xlsx", "kunder-calc.xlsx", "kunder.ods", "kunder-utf8-semikolon.csv",
          "kunder-utf8-komma.csv", "kunder-utf8bom-crlf.csv", "kunder-utf16-tab.csv",
          "kunder-cp1252-cr.csv", "kunder-cp1252-strek.csv"}) {
        SCOPED_TRACE(fixture);
        QFile::remove(env.path(u"work/ut.txt"_s));
        const merge::MergeFiles run = files(kFixtures + QLatin1String(fixture), kunder);
        ASSERT_TRUE(engine.LesFlettefiler(run));
        EXPECT_EQ(read(u"ut.txt"_s), kLetters[0]);
        ASSERT_TRUE(engine.mergeEveryObject(run));
        EXPECT_EQ(results(),
                  (QStringList{u"ut-1.txt"_s, u"ut-2.txt"_s, u"ut-3.txt"_s, u"ut.txt"_s}));
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(read(u"ut-"_s + QString::number(k) + u".txt"_s), kLetters[k - 1]) << k;
    }
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'\n').toStdString();
}

// The XML data file with the same values gives the same letters (its lines hold no line break).
TEST_F(TableData, TheXmlDataFileGivesTheSameLettersAsASheet) {
    env.write(u"work/mal.flettemal"_s, kTemplate.left(kTemplate.indexOf("Merknad")));
    env.write(u"work/kunder.xml"_s, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<liste>\n"
                                    "<kunder>\n<navn>Bj\xF8rg \xC6r\xF8 H\xE5konsen</navn>\n"
                                    "<postnr>0150</postnr>\n<by>\xC5lesund</by>\n"
                                    "<bel\xF8p>1\xA0"
                                    "234,50</bel\xF8p>\n<andel>26%</andel>\n"
                                    "<dato>15.03.2023</dato>\n<medlem>SANN</medlem>\n"
                                    "</kunder>\n</liste>\n");
    ASSERT_TRUE(engine.LesFlettefiler(files(env.path(u"work/kunder.xml"_s))));
    const QByteArray fromXml = read(u"ut.txt"_s);
    ASSERT_TRUE(engine.LesFlettefiler(files(kFixtures + u"kunder.xlsx"_s)));
    EXPECT_EQ(read(u"ut.txt"_s), fromXml);
    EXPECT_EQ(fromXml, kLetters[0].left(kLetters[0].indexOf("Merknad")));
}

// The object is the file's name without its extension, unless --objekt names another; tokens are
// cut at 63 bytes as the XML data file's are, a value is not cut at all.
TEST_F(TableData, ObjectNameTokensAndValuesFollowTheMergeRules) {
    const QByteArray longTag(70, 't');
    const QByteArray longValue(300, 'v');
    env.write(u"work/data.csv"_s, "navn;" + longTag + ";lang\nOla;kort;" + longValue + "\n");
    const QByteArray cutToken = ("[data." + longTag + "]").left(63);
    env.write(u"work/mal.flettemal"_s, "[data.navn]|" + cutToken + "|[data.lang]\n");
    ASSERT_TRUE(engine.LesFlettefiler(files(env.path(u"work/data.csv"_s))));
    EXPECT_EQ(read(u"ut.txt"_s), "Ola|kort|" + longValue + "\r\n");

    env.write(u"work/mal.flettemal"_s, "[kunde.navn] [data.navn]\n");
    ASSERT_TRUE(engine.LesFlettefiler(files(env.path(u"work/data.csv"_s), {u"kunde"_s, {}, {}})));
    EXPECT_EQ(read(u"ut.txt"_s), "Ola [data.navn]\r\n");
}

// "Vis data" shows the first object of a sheet as it shows the XML data file's.
TEST_F(TableData, TheViewerShowsTheFirstObjectWithItsName) {
    engine.lesflettefil(kFixtures + u"kunder.ods"_s, {});
    EXPECT_EQ(view.caption, u"kunder"_s);
    ASSERT_EQ(view.rows.size(), 8);
    EXPECT_EQ(view.rows.first(), u"kunder.navn=Bjørg Ærø Håkonsen"_s);
    EXPECT_EQ(view.rows.at(1), u"kunder.postnr=0150"_s);
}

// A file that cannot be read as merge data says why, in a box and in the log, and nothing is
// written: an earlier result stays as it was, in a single merge and in a run over every object.
TEST_F(TableData, AFileThatCannotBeReadWritesNothing) {
    struct Case {
        const char* name;
        QByteArray bytes;
        merge::DataOptions options;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"gammel.xls",
         QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'),
         {},
         "gamle Excel-formatet"},
        {"kuttet.xlsx", QByteArray("PK\x03\x04", 4) + "avkuttet", {}, "avkuttet ZIP-fil"},
        // The letter itself given as the data: a ZIP, never read as text.
        {"brev.odt", fixture(u"brev.odt"_s), {}, "er en ZIP-fil, men ikke et regneark"},
        {"tom.csv", "\n\n", {}, "overskrift"},
        {"sitat.csv", "navn;by\n\"Ola;Bergen\n", {}, "anf\xC3\xB8rselstegn"},
        {"data.csv", "navn;by\nOla;Bergen\n", {{}, {}, u"ab"_s}, "--skilletegn"},
    };
    env.write(u"work/mal.flettemal"_s, "[data.navn]\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        env.write(u"work/"_s + name, c.bytes);
        env.write(u"work/ut.txt"_s, "tidligere");
        env.messages.clear();
        const merge::MergeFiles run = files(env.path(u"work/"_s + name), c.options);
        EXPECT_FALSE(engine.LesFlettefiler(run));
        EXPECT_EQ(read(u"ut.txt"_s), "tidligere");
        ASSERT_EQ(env.messages.size(), 1);
        EXPECT_TRUE(env.messages.first().contains(QString::fromUtf8(c.says)))
            << env.messages.first().toStdString();
        EXPECT_FALSE(engine.mergeEveryObject(run));
        QFile::remove(env.path(u"work/"_s + name));
        EXPECT_EQ(results(), QStringList{u"ut.txt"_s});
    }
}

// Whatever call of a run on the XML data file fails, it leaves nothing behind that stops the next
// run, on a delimited text file, from merging.
TEST_F(TableData, AFailedXmlRunDoesNotStopTheNextRun) {
    env.write(u"work/mal.flettemal"_s, "[data.navn]\n");
    env.write(u"work/data.xml"_s,
              "<?xml version=\"1.0\" ?>\n<r>\n<data>\n<navn>Kari</navn>\n</data>\n</r>\n");
    env.write(u"work/data.csv"_s, "navn\nOla\n");
    const qint64 failedRuns = SweepCalls(
        {.error = EACCES}, [&] { QFile::remove(env.path(u"work/ut.txt"_s)); },
        [&] { static_cast<void>(engine.LesFlettefiler(files(env.path(u"work/data.xml"_s)))); },
        [&](const QString&) {
            EXPECT_TRUE(engine.LesFlettefiler(files(env.path(u"work/data.csv"_s))));
            EXPECT_EQ(read(u"ut.txt"_s), "Ola\r\n");
        });
    EXPECT_GT(failedRuns, 3);
}

// A run over every row reads the file once and merges what it kept of that reading. Whatever call
// of it fails (the scratch copy that cannot be made, written or read back, or the results), the
// letters written are whole and the same as those of a run where nothing failed, the warnings of
// the file are logged once, and a run that stops says why.
TEST_F(TableData, ARunOverEveryRowKeepsItsLettersAndWarningsWhateverCallFails) {
    env.write(u"work/mal.flettemal"_s, "[data.navn] i [data.by]\n");
    // Row 3 is wider than its headings and row 4 holds a letter Windows-1252 lacks: one warning
    // each, whichever reading gives them.
    env.write(u"work/data.csv"_s, "navn;by\nKari;Oslo\nOla;Bergen;x\nPer;\xC5\x81ndalsnes\n");
    const merge::MergeFiles run = files(env.path(u"work/data.csv"_s));
    const QByteArray letters[] = {"Kari i Oslo\r\n", "Ola i Bergen\r\n", "Per i ?ndalsnes\r\n"};
    const auto warnings = [] {
        QStringList found;
        for (const QString& line : LogMessagesOnly()) {
            if (line.startsWith(u"ADVARSEL"_s))
                found << line;
        }
        return found;
    };
    const auto clean = [&] {
        for (const QString& name : results())
            QFile::remove(env.path(u"work/"_s + name));
        textfiles::ClearLog();
        env.messages.clear();
        host.closedWith.clear();
    };
    clean();
    ASSERT_TRUE(engine.mergeEveryObject(run));
    const QStringList expectedWarnings = warnings();
    ASSERT_EQ(expectedWarnings.size(), 2) << expectedWarnings.join(u'\n').toStdString();
    bool ok = false;
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(error);
        const qint64 failedRuns = SweepCalls(
            {.error = error}, clean, [&] { ok = engine.mergeEveryObject(run); },
            [&](const QString&) {
                const QStringList written = results();
                for (int k = 1; k <= 3; ++k) {
                    const QString name = u"ut-"_s + QString::number(k) + u".txt"_s;
                    if (written.contains(name)) {
                        EXPECT_EQ(read(name), letters[k - 1]) << k;
                    }
                }
                if (ok) {
                    EXPECT_EQ(written.size(), 3);
                } else {
                    // In a box, or as the reason the window closes when an input is missing.
                    EXPECT_EQ(env.messages.size() + host.closedWith.size(), 1)
                        << written.join(u' ').toStdString();
                }
                // A failure before the first reading ends leaves a warning unsaid, never said
                // twice.
                for (const QString& w : warnings())
                    EXPECT_EQ(warnings().count(w), 1) << w.toStdString();
            });
        EXPECT_GT(failedRuns, 10);
    }
}

// Where no scratch copy can be made, the file is read a second time, silently: the same letters,
// the same warnings, once.
TEST_F(TableData, WithoutAScratchCopyTheFileIsReadAgain) {
    env.write(u"work/mal.flettemal"_s, kTemplate);
    const merge::DataOptions kunder{u"kunder"_s, {}, {}};
    for (const char* fixture : {"kunder.xlsx", "kunder-cp1252-cr.csv"}) {
        SCOPED_TRACE(fixture);
        QStringList logged[2];
        int opened[2] = {};
        for (const bool scratch : {true, false}) {
            for (const QString& name : results())
                QFile::remove(env.path(u"work/"_s + name));
            textfiles::ClearLog();
            int opens = 0;
            platform::FileCalls calls = platform::FileSystem().get();
            calls.open = [&opens, scratch, fixture, real = calls.open](const char* path, int flags,
                                                                       mode_t mode) {
                if (!scratch && (flags & O_TMPFILE) == O_TMPFILE && (flags & O_RDWR)) {
                    errno = EOPNOTSUPP;
                    return -1;
                }
                if (QByteArray(path).endsWith(fixture))
                    ++opens;
                return real(path, flags, mode);
            };
            const platform::Seam<platform::FileCalls>::Scoped noScratch(platform::FileSystem(),
                                                                        calls);
            ASSERT_TRUE(engine.mergeEveryObject(files(kFixtures + QLatin1String(fixture), kunder)));
            opened[scratch] = opens;
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(read(u"ut-"_s + QString::number(k) + u".txt"_s), kLetters[k - 1]) << k;
            logged[scratch] = LogMessagesOnly();
        }
        EXPECT_EQ(logged[0], logged[1]);
        EXPECT_LT(opened[1], opened[0]); // the copy spares a second reading
    }
}

// A table that cannot be read past a row is merged up to it, in both readings alike, and the run
// says where it stopped and why.
TEST_F(TableData, ARowThatCannotBeReadEndsTheRunAfterTheRowsBefore) {
    env.write(u"work/mal.flettemal"_s, "[data.navn]\n");
    env.write(u"work/data.csv"_s, "navn;by\nKari;Oslo\nOla;Bergen\n\"Per;Hamar\n");
    EXPECT_FALSE(engine.mergeEveryObject(files(env.path(u"work/data.csv"_s))));
    EXPECT_EQ(results(), (QStringList{u"ut-1.txt"_s, u"ut-2.txt"_s}));
    EXPECT_EQ(read(u"ut-2.txt"_s), "Ola\r\n");
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_TRUE(env.messages[0].startsWith(u"Objekt nr. 3 i "_s + env.path(u"work/data.csv"_s)))
        << env.messages[0].toStdString();
    EXPECT_TRUE(env.messages[0].contains(u"anførselstegn"_s)) << env.messages[0].toStdString();
    EXPECT_TRUE(env.messages[0].endsWith(u"2 resultatfiler er skrevet."_s))
        << env.messages[0].toStdString();
}
