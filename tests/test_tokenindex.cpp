/*
 * Checks merge::TokenIndex against a plain reference. sequential() applies a table one variable at
 * a time, indexed() runs the same table and line through build, canChange and merge, and the tests
 * demand equal bytes. The fixed cases also spell out the expected line, while the random and
 * full-table tests rely on the reference alone. The random seeds are constants, so a failing round
 * can be run again.
 */
#include "common/felles.h"
#include "merge/tokenindex.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Row i pairs tokens[i] with values[i], so both vectors need the same length; the row order is the
// merge order.
struct Table {
    std::vector<QByteArray> tokens;
    std::vector<QByteArray> values;
};

// The merge of one line read literally: every variable in table order replaces the first
// occurrence of its token.
QByteArray sequential(QByteArray line, const Table& t) {
    // Each search starts again at the front and sees values already put in: "[f.a]" becomes
    // "<[f.b]>" and then "<2>" when the next row is "[f.b]" with "2".
    for (size_t i = 0; i < t.tokens.size(); ++i) {
        // indexOf finds an empty token at 0, which would put its value in front of the line.
        const qsizetype at = t.tokens[i].isEmpty() ? -1 : line.indexOf(t.tokens[i]);
        if (at >= 0)
            line.replace(at, t.tokens[i].size(), t.values[i]);
    }
    return line;
}

QByteArray indexed(QByteArray line, const Table& t) {
    merge::TokenIndex index;
    index.build(t.tokens.data(), t.values.data(), int(t.tokens.size()));
    // A false answer ends the merge here, so a wrong one shows up as an unfilled line.
    if (!index.canChange(line))
        return line;
    // Starts filled so that old content leaking into the result makes the comparison fail.
    QByteArray buffer = "left over from the line before, longer than most lines here";
    return index.merge(line, buffer).toByteArray();
}

// bounded(n) stops at n - 1, so the index stays in range as long as the list is not empty.
QByteArray pick(QRandomGenerator& r, const std::vector<QByteArray>& from) {
    return from[size_t(r.bounded(int(from.size())))];
}

} // namespace

TEST(TokenIndex, GivesTheSameLineAsReplacingVariableByVariable) {
    struct Case {
        const char* name;
        Table table;
        QByteArray line;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"each token once", {{"[f.a]", "[f.b]"}, {"1", "2"}}, "x[f.a]y[f.b]z", "x1y2z"},
        {"second occurrence stays", {{"[f.a]"}, {"1"}}, "[f.a][f.a]", "1[f.a]"},
        {"same tag twice fills both", {{"[f.a]", "[f.a]"}, {"1", "2"}}, "[f.a]-[f.a]", "1-2"},
        {"value holds a later token", {{"[f.a]", "[f.b]"}, {"<[f.b]>", "2"}}, "[f.a]", "<2>"},
        {"value holds an earlier token", {{"[f.a]", "[f.b]"}, {"1", "[f.a]"}}, "[f.b]", "[f.a]"},
        {"value holds its own token", {{"[f.a]"}, {"[f.a]!"}}, "[f.a]", "[f.a]!"},
        {"token made across the join", {{"[f.x]", "[f.ab]"}, {"[f.", ""}}, "[f.x]ab]", ""},
        {"removal joins a token", {{"[f.x]", "[f.ab]"}, {"", "Z"}}, "[f.a[f.x]b]", "Z"},
        {"letter case differs", {{"[f.a]"}, {"1"}}, "[F.a][f.A]", "[F.a][f.A]"},
        {"token cut to 63 matches a prefix",
         {{QByteArray("[f.") + QByteArray(60, 't')}, {"V"}},
         QByteArray("[f.") + QByteArray(70, 't') + "]",
         QByteArray("V") + QByteArray(10, 't') + "]"},
        {"empty token never occurs", {{"", "[f.a]"}, {"X", "1"}}, "[f.a]", "1"},
        {"no bracket, no change", {{"[f.a]"}, {"1"}}, "f.a]", "f.a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is held to the handwritten result too, since the random tests have no
        // other yardstick.
        EXPECT_EQ(sequential(c.line, c.table), c.expected);
        EXPECT_EQ(indexed(c.line, c.table), c.expected);
    }
}

TEST(TokenIndex, AgreesWithTheLiteralMergeOnRandomTables) {
    // Short tags from a tiny alphabet make tokens that overlap, nest, repeat and hide in values.
    const std::vector<QByteArray> pieces = {"a", "b", "]", "[", ".", "[o.", "ab"};
    QRandomGenerator r(20111030);
    for (int round = 0; round < 4000; ++round) {
        Table t;
        const int count = r.bounded(1, 12);
        for (int i = 0; i < count; ++i) {
            QByteArray tag;
            for (int n = r.bounded(0, 4); n > 0; --n)
                tag += pick(r, pieces);
            // One token in four is cut to 5 bytes, so "[o.ab]" becomes "[o.ab" and can begin other
            // tokens. The 63 cuts nothing here: the longest token is 3 + 9 + 1 = 13 bytes.
            QByteArray token = ("[o." + tag + "]").left(r.bounded(4) == 0 ? 5 : 63);
            t.tokens.push_back(token);
        }
        // Values come after all tokens, so a value can hold its own token, an earlier or a later
        // one.
        for (int i = 0; i < count; ++i) {
            QByteArray value;
            for (int n = r.bounded(0, 3); n > 0; --n)
                value += r.bounded(2) ? pick(r, t.tokens) : pick(r, pieces);
            t.values.push_back(value);
        }
        QByteArray line;
        for (int n = r.bounded(0, 8); n > 0; --n)
            line += r.bounded(2) ? pick(r, t.tokens) : pick(r, pieces);
        ASSERT_EQ(indexed(line, t), sequential(line, t))
            << "round " << round << ": " << line.constData();
    }
}

// Tables as data files make them: values without "[" and tokens that do not begin one another,
// where a line is filled in one pass; lines with stray brackets, repeats and cut tokens.
TEST(TokenIndex, AgreesWithTheLiteralMergeOnTablesAsDataFilesMakeThem) {
    // The closing bracket keeps "[o.navn]" from beginning "[o.navn2]".
    const std::vector<QByteArray> tags = {"navn", "by", "post", "nr", "navn2", "a.b"};
    const std::vector<QByteArray> words = {"x", " ", "]", "[", "[o", "[o.", "verdi", "o.by]"};
    QRandomGenerator r(4242);
    for (int round = 0; round < 4000; ++round) {
        Table t;
        for (int i = r.bounded(1, 10); i > 0; --i) {
            t.tokens.push_back("[o." + pick(r, tags) + "]");
            // The row number makes each value distinct, so repeated tokens filled in the wrong
            // order are noticed.
            t.values.push_back(pick(r, words).replace('[', '(') + QByteArray::number(i));
        }
        QByteArray line;
        for (int n = r.bounded(0, 10); n > 0; --n)
            line += r.bounded(3) ? pick(r, t.tokens) : pick(r, words);
        ASSERT_EQ(indexed(line, t), sequential(line, t))
            << "round " << round << ": " << line.constData();
    }
}

TEST(TokenIndex, HandlesAFullTableOfLongTokens) {
    Table t;
    for (int i = 0; i < merge::TokenIndex::kMaxVariables; ++i) {
        // The first 58 bytes are the same in every token; a number of up to four digits and the
        // bracket still fit in 63.
        t.tokens.push_back(
            ("[objekt." + QByteArray(50, 'x') + QByteArray::number(i) + "]").left(63));
        t.values.push_back("<" + QByteArray::number(i) + ">");
    }
    QByteArray line;
    // Walks the table backwards, so the tokens stand in the line in the opposite of merge order.
    for (int i = merge::TokenIndex::kMaxVariables - 1; i >= 0; i -= 7)
        line += t.tokens[size_t(i)] + " ";
    EXPECT_EQ(indexed(line, t), sequential(line, t));
}
