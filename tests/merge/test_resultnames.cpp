#include "support/testenv.h"

#include "merge/resultnames.h"
#include "merge/selection.h"
#include "merge/tokenrule.h"
#include "platform/names.h"
#include "textfiles/programlog.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace merge;

namespace {

// One object's table: [k.nr] and [k.navn].
struct Object {
    QByteArray nr, navn;
};

class ResultNaming : public UnitTest {
protected:
    QString nameFor(ResultNames& names, qint64 k, const Object& o) {
        const QByteArray start = TokenStart("k");
        const QByteArray tokens[] = {MakeToken(start, "nr"), MakeToken(start, "navn")};
        const QByteArray values[] = {o.nr, o.navn};
        return names.nameFor(k, start, tokens, values, 2);
    }
};

// Hostile values: every result stays in the folder of the "-r" name, no two share a name, and
// each is a name a file may have.
TEST_F(ResultNaming, HostileValuesStayInTheirFolderAndNeverShareAName) {
    struct Case {
        QByteArray value;
        QString expected; // the file part
    };
    const std::vector<Case> cases = {
        {"10234", u"faktura-10234.txt"_s},
        {"../x", u"faktura-.._x.txt"_s},
        {"a/b", u"faktura-a_b.txt"_s},
        {"", u"faktura-.txt"_s},
        {"\t", u"faktura-_.txt"_s},
        {QByteArray("a\0b", 3), u"faktura-a_b-06.txt"_s}, // as a/b gave
        {"\x81\xff", u"faktura-_\u00ff.txt"_s},
        {QByteArray(400, 'x'), u"faktura-"_s + QString(243, u'x') + u".txt"_s},
        {"10234", u"faktura-10234-09.txt"_s},  // the same name again
        {"[k.navn]", u"faktura-Hansen.txt"_s}, // the later variable fills it
    };
    ResultNames names(u"ut/brev/faktura-[k.nr].txt"_s, qint64(cases.size()));
    ASSERT_TRUE(names.fromData());
    QSet<QString> seen;
    for (qsizetype i = 0; i < qsizetype(cases.size()); ++i) {
        const Case& c = cases[size_t(i)];
        SCOPED_TRACE(c.value.toStdString());
        const QString name = nameFor(names, i + 1, {c.value, "Hansen"});
        EXPECT_EQ(name, u"ut/brev/"_s + c.expected);
        const QString part = name.mid(8);
        EXPECT_FALSE(part.contains(u'/'));
        EXPECT_FALSE(part.startsWith(u'.'));
        EXPECT_LE(platform::EncodeName(part).size(), kMaxNameBytes);
        EXPECT_EQ(QDir::cleanPath(name).section(u'/', 0, 1), u"ut/brev"_s);
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
    }
}

// What is left empty, hidden or unfilled falls back to the object's number, padded as numbered
// names are; a name of only dots is no name.
TEST_F(ResultNaming, EmptyHiddenAndUnfilledNamesFallBackToTheNumber) {
    struct Case {
        QString result;
        QByteArray nr;
        QString expected;
    };
    const std::vector<Case> cases = {
        {u"b/[k.nr].txt"_s, "", u"b/07.txt"_s},
        {u"b/[k.nr].txt"_s, "..", u"b/07.txt"_s},
        {u"b/[k.nr]"_s, ".skjult", u"b/skjult"_s},
        {u"b/[k.nr].txt"_s, ".skjult", u"b/skjult.txt"_s},
        {u"b/[k.ukjent]-[k.nr].txt"_s, "1", u"b/07.txt"_s},
        {u"[k.nr]"_s, "..", u"07"_s},
        // A token in the folder part is a folder's name, not filled.
        {u"[k.nr]/brev.txt"_s, "1", u"[k.nr]/brev-07.txt"_s},
        // No token: numbered, as the run always named them.
        {u"b/brev[1].txt"_s, "1", u"b/brev[1]-07.txt"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.toStdString() + " / " + c.nr.toStdString());
        ResultNames names(c.result, 12);
        EXPECT_EQ(nameFor(names, 7, {c.nr, "x"}), c.expected);
    }
}

// A repeated name gets the object's number before the extension, and the log says so once for
// that name however often it comes again.
TEST_F(ResultNaming, ARepeatedNameIsNumberedAndLoggedOnce) {
    textfiles::SetLogEnabled(true);
    ResultNames names(u"[k.navn].txt"_s, 250);
    EXPECT_EQ(nameFor(names, 1, {"1", "Hansen"}), u"Hansen.txt"_s);
    EXPECT_EQ(nameFor(names, 2, {"2", "Hansen"}), u"Hansen-002.txt"_s);
    EXPECT_EQ(nameFor(names, 3, {"3", "Hansen"}), u"Hansen-003.txt"_s);
    // A name that an earlier repetition took.
    EXPECT_EQ(nameFor(names, 4, {"4", "Hansen-002"}), u"Hansen-002-004.txt"_s);
    const QStringList log = textfiles::LogLines();
    qsizetype told = 0;
    for (const QString& line : log)
        told += line.contains(u"resultatnavnet Hansen.txt;"_s);
    EXPECT_EQ(told, 1) << log.join(u'\n').toStdString();
    // A name cut to its limit still gets its number inside the limit.
    ResultNames longNames(u"[k.navn].txt"_s, 250);
    const QByteArray longValue(300, 'y');
    EXPECT_EQ(nameFor(longNames, 1, {"1", longValue}).size(), 255);
    const QString second = nameFor(longNames, 2, {"2", longValue});
    EXPECT_EQ(second.size(), 255);
    EXPECT_TRUE(second.endsWith(u"y-002.txt"_s)) << second.toStdString();
}

TEST(SafeNames, CutsAtACharacterKeepingTheExtension) {
    const QString name = QString(200, u'æ') + u".txt"_s; // two bytes each
    const QString safe = SafeFileName(name);
    EXPECT_EQ(safe, QString(125, u'æ') + u".txt"_s);
    EXPECT_EQ(SafeFileName(u"..."_s), QString());
    EXPECT_EQ(SafeFileName(u"a\u0085b\u007f"_s), u"a_b_"_s);
}

TEST(ObjectSelection, ReadsListsAndConditions) {
    struct Case {
        std::optional<QString> utvalg;
        QStringList hvor;
        bool readable;
    };
    const std::vector<Case> cases = {
        {u"2-5,9"_s, {}, true}, {u"1"_s, {}, true},          {u" 3 - 4 "_s, {}, true},
        {u""_s, {}, false},     {u"0"_s, {}, false},         {u"5-2"_s, {}, false},
        {u"2,,3"_s, {}, false}, {u"a"_s, {}, false},         {u"-3"_s, {}, false},
        {u"3-"_s, {}, false},   {u"+3"_s, {}, false},        {{}, {u"by=Bergen"_s}, true},
        {{}, {u"by="_s}, true}, {{}, {u"=Bergen"_s}, false}, {{}, {u"by"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utvalg.value_or(u"-"_s).toStdString() + " " +
                     c.hvor.join(u' ').toStdString());
        Selection s;
        RunChoice choice;
        choice.utvalg = c.utvalg;
        choice.hvor = c.hvor;
        EXPECT_EQ(s.read(choice).ok(), c.readable);
    }
}

TEST(ObjectSelection, ChoosesByNumberAndByValue) {
    const QByteArray start = TokenStart("k");
    const QByteArray tokens[] = {MakeToken(start, "by"), MakeToken(start, "nr"),
                                 MakeToken(start, "by")};
    const QByteArray bergen[] = {"Bergen", "1", "Oslo"};
    const QByteArray oslo[] = {"Oslo", "2", "Bergen"};
    RunChoice choice;
    choice.utvalg = u"2-3,9"_s;
    choice.hvor = {u"by=Bergen"_s};
    Selection s;
    ASSERT_TRUE(s.read(choice).ok());
    EXPECT_FALSE(s.chooses(1, start, tokens, bergen, 3));
    EXPECT_TRUE(s.chooses(2, start, tokens, bergen, 3));
    // The first variable of a tag decides.
    EXPECT_FALSE(s.chooses(3, start, tokens, oslo, 3));
    EXPECT_TRUE(s.chooses(9, start, tokens, bergen, 3));
    EXPECT_FALSE(s.chooses(10, start, tokens, bergen, 3));
    EXPECT_TRUE(s.pastTheEnd(9).isEmpty());
    EXPECT_EQ(s.pastTheEnd(8),
              u"ADVARSEL: --utvalg 2-3,9 går forbi det siste objektet i datafilen, nr. 8."_s);
    // Several conditions must all hold.
    choice.utvalg.reset();
    choice.hvor = {u"by=Bergen"_s, u"nr=2"_s};
    Selection both;
    ASSERT_TRUE(both.read(choice).ok());
    EXPECT_FALSE(both.chooses(1, start, tokens, bergen, 3));
    const QByteArray bergen2[] = {"Bergen", "2", "x"};
    EXPECT_TRUE(both.chooses(1, start, tokens, bergen2, 3));
}

} // namespace
