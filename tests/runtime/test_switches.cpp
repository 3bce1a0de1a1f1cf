#include "runtime/startoptions.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;
using namespace runtime;

namespace {

// What a row of arguments gives, written short: the fields a row does not name stay as a run
// without them has them.
struct Expected {
    QString m = {}, d = {}, r = {};
    bool b = false, alle = false, streng = false;
    std::optional<QString> utvalg = {};
    QStringList hvor = {};
    QString objekt = {}, user = {};
    QStringList unknown = {};
};

TEST(SwitchTable, ArgumentRowsGiveTheirOptions) {
    const QString p = u"prog"_s;
    struct Case {
        QStringList args;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {{p}, {}},
        {{p, u"-m"_s, u"a"_s, u"-d"_s, u"b"_s, u"-r"_s, u"c"_s, u"-b"_s},
         {.m = u"a"_s, .d = u"b"_s, .r = u"c"_s, .b = true}},
        // The program's own switches count from the program path on, the others after it.
        {{u"--alle"_s, u"-b"_s}, {.b = true}},
        {{u"--alle"_s, u"--streng"_s}, {.streng = true}},
        // A value is examined as a switch as well, and is never an unknown one.
        {{p, u"-m"_s, u"-b"_s}, {.m = u"-b"_s, .b = true}},
        {{p, u"-m"_s, u"--strengg"_s}, {.m = u"--strengg"_s}},
        {{p, u"--user"_s, u"--x"_s, u"--objekt"_s, u"-y"_s}, {.objekt = u"-y"_s, .user = u"--x"_s}},
        {{p, u"--caption"_s, u"-Samflyt-"_s}, {}},
        // The last one wins; "--hvor" collects, each must hold.
        {{p, u"-r"_s, u"a"_s, u"-r"_s, u"b"_s, u"--utvalg"_s, u"1"_s, u"--utvalg"_s, u"2-3"_s},
         {.r = u"b"_s, .utvalg = u"2-3"_s}},
        {{p, u"--hvor"_s, u"by=Bergen"_s, u"--hvor"_s, u"nr=7"_s},
         {.hvor = {u"by=Bergen"_s, u"nr=7"_s}}},
        // A switch at the end takes empty text, and is given for all that.
        {{p, u"--utvalg"_s}, {.utvalg = u""_s}},
        {{p, u"--alle"_s, u"--streng"_s}, {.alle = true, .streng = true}},
        // Exactly so: letter case, a value glued on or a blank make it another word.
        {{p, u"--Alle"_s, u"--streng=1"_s, u" -b"_s, u"-"_s, u"-5"_s, u"fil.txt"_s},
         {.unknown = {u"--Alle"_s, u"--streng=1"_s}}},
        {{p, u"--strengg"_s, u"-b"_s, u"--user"_s, u"u"_s, u"-q"_s},
         {.b = true, .user = u"u"_s, .unknown = {u"--strengg"_s, u"-q"_s}}},
        // After a switch that takes no value, the next word is looked at on its own.
        {{p, u"--alle"_s, u"--zz"_s}, {.alle = true, .unknown = {u"--zz"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const StartOptions o = ScanStartOptions(c.args);
        const Expected& e = c.expected;
        EXPECT_EQ(o.merge.flettemal, e.m);
        EXPECT_EQ(o.merge.fletteData, e.d);
        EXPECT_EQ(o.merge.resultatfil, e.r);
        EXPECT_EQ(o.merge.batmode, e.b);
        EXPECT_EQ(o.choice.alle, e.alle);
        EXPECT_EQ(o.choice.streng, e.streng);
        EXPECT_EQ(o.choice.utvalg, e.utvalg);
        EXPECT_EQ(o.choice.hvor, e.hvor);
        EXPECT_EQ(o.data.objectName, e.objekt);
        EXPECT_EQ(o.family.user, e.user);
        EXPECT_EQ(o.unknown, e.unknown);
    }
}

TEST(SwitchTable, UnknownSwitchesAreNamedAsWarnings) {
    const StartOptions o = ScanStartOptions({u"prog"_s, u"--strengg"_s});
    EXPECT_EQ(UnknownSwitchLines(o),
              QStringList{u"ADVARSEL: ukjent valg «--strengg» blir ikke brukt"_s});
}

// The switches a text names where its list of switches tags them.
std::set<std::string> tagged(const QString& text, const QString& pattern) {
    std::set<std::string> found;
    const QRegularExpression tag(pattern, QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : tag.globalMatch(text))
        found.insert(m.captured(1).replace(u"\\-"_s, u"-"_s).toStdString());
    return found;
}

std::set<std::string> shownSwitches() {
    std::set<std::string> shown;
    for (const SwitchEntry& entry : Switches()) {
        if (entry.help)
            shown.insert(entry.name);
    }
    return shown;
}

// --help and the manual page name every switch of the table that is shown, and no other.
TEST(SwitchTable, HelpAndManualPageNameEverySwitch) {
    EXPECT_EQ(tagged(SwitchHelp(), u"^  (-{1,2}[a-z]+)"_s), shownSwitches());

    QFile file(QStringLiteral(SAMFLYT_SOURCE_DIR "/doc/samflyt.1.in"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The tags of the list of options: the line after ".TP", up to the next section.
    const QString options = page.section(u"\n.SH VALG\n"_s, 1).section(u"\n.SH "_s, 0, 0);
    EXPECT_EQ(tagged(options, u"^\\.TP\\n\\.BI? ((?:\\\\-){1,2}[a-z]+)"_s), shownSwitches());
}

// Every switch that takes a value has a name for it, and a name is in the table once.
TEST(SwitchTable, NamesAreUniqueAndValuesNamed) {
    std::set<QString> names;
    for (const SwitchEntry& entry : Switches()) {
        EXPECT_TRUE(names.insert(QLatin1String(entry.name)).second) << entry.name;
        EXPECT_TRUE(entry.value == nullptr || *entry.value != '\0') << entry.name;
    }
}

} // namespace
