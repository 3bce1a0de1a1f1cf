#include "merge/tokenindex.h"
#include "merge/tokenrule.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct Table {
    std::vector<QByteArray> tokens;
    std::vector<QByteArray> values;
};

// The merge of one line read literally: every variable in table order replaces the first
// occurrence of its token. A variable that replaces one is marked in used, when given.
QByteArray sequential(QByteArray line, const Table& t, std::vector<bool>* used = nullptr) {
    for (size_t i = 0; i < t.tokens.size(); ++i) {
        const qsizetype at = t.tokens[i].isEmpty() ? -1 : line.indexOf(t.tokens[i]);
        if (at >= 0) {
            line.replace(at, t.tokens[i].size(), t.values[i]);
            if (used)
                (*used)[i] = true;
        }
    }
    return line;
}

QByteArray indexed(QByteArray line, const Table& t, std::vector<bool>* used = nullptr) {
    merge::TokenIndex index;
    index.build(t.tokens.data(), t.values.data(), int(t.tokens.size()));
    index.setUsed(used);
    if (!index.canChange(line))
        return line;
    QByteArray buffer = "left over from the line before, longer than most lines here";
    return index.merge(line, buffer).toByteArray();
}

// The line and the variables that filled a token, as the index gives them and as the literal
// merge gives them.
struct Outcome {
    QByteArray line;
    std::vector<bool> used;
    bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os) {
    const qsizetype shown = 60;
    *os << o.line.size() << " bytes \"" << o.line.left(shown).toStdString();
    if (o.line.size() > 2 * shown)
        *os << "..." << o.line.right(shown).toStdString();
    else if (o.line.size() > shown)
        *os << o.line.sliced(shown).toStdString();
    *os << "\" used ";
    for (bool u : o.used)
        *os << (u ? '1' : '0');
}
Outcome indexedOutcome(const QByteArray& line, const Table& t) {
    Outcome o{{}, std::vector<bool>(t.tokens.size())};
    o.line = indexed(line, t, &o.used);
    return o;
}
Outcome literalOutcome(const QByteArray& line, const Table& t) {
    Outcome o{{}, std::vector<bool>(t.tokens.size())};
    o.line = sequential(line, t, &o.used);
    return o;
}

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
            QByteArray token = ("[o." + tag + "]").left(r.bounded(4) == 0 ? 5 : 63);
            t.tokens.push_back(token);
        }
        for (int i = 0; i < count; ++i) {
            QByteArray value;
            for (int n = r.bounded(0, 3); n > 0; --n)
                value += r.bounded(2) ? pick(r, t.tokens) : pick(r, pieces);
            t.values.push_back(value);
        }
        QByteArray line;
        for (int n = r.bounded(0, 8); n > 0; --n)
            line += r.bounded(2) ? pick(r, t.tokens) : pick(r, pieces);
        ASSERT_EQ(indexedOutcome(line, t), literalOutcome(line, t))
            << "round " << round << ": " << line.constData();
    }
}

// Tables as data files make them: values without "[" and tokens that do not begin one another,
// where a line is filled in one pass; lines with stray brackets, repeats and cut tokens.
TEST(TokenIndex, AgreesWithTheLiteralMergeOnTablesAsDataFilesMakeThem) {
    const std::vector<QByteArray> tags = {"navn", "by", "post", "nr", "navn2", "a.b"};
    const std::vector<QByteArray> words = {"x", " ", "]", "[", "[o", "[o.", "verdi", "o.by]"};
    QRandomGenerator r(4242);
    for (int round = 0; round < 4000; ++round) {
        Table t;
        for (int i = r.bounded(1, 10); i > 0; --i) {
            t.tokens.push_back("[o." + pick(r, tags) + "]");
            t.values.push_back(pick(r, words).replace('[', '(') + QByteArray::number(i));
        }
        QByteArray line;
        for (int n = r.bounded(0, 10); n > 0; --n)
            line += r.bounded(3) ? pick(r, t.tokens) : pick(r, words);
        ASSERT_EQ(indexedOutcome(line, t), literalOutcome(line, t))
            << "round " << round << ": " << line.constData();
    }
}

// The index's table grows with the number of different tokens: every count up to a full table,
// so that each size is met nearly empty and as full as it gets, with every token in the line.
TEST(TokenIndex, AgreesWithTheLiteralMergeForEveryNumberOfTokens) {
    QRandomGenerator r(1999);
    for (int count = 1; count <= merge::kMaxVariables; ++count) {
        Table t;
        for (int i = 0; i < count; ++i) {
            t.tokens.push_back("[o.f" + QByteArray::number(i) + "]");
            t.values.push_back(r.bounded(4) == 0 ? pick(r, t.tokens) : QByteArray::number(-i));
        }
        QByteArray line = "[o.f" + QByteArray::number(count) + "] ";
        for (int i = count - 1; i >= 0; --i)
            line += t.tokens[size_t(i)] + (r.bounded(2) ? "[" : " ");
        ASSERT_EQ(indexedOutcome(line, t), literalOutcome(line, t)) << count << " tokens";
    }
}

TEST(TokenIndex, HandlesAFullTableOfLongTokens) {
    Table t;
    for (int i = 0; i < merge::kMaxVariables; ++i) {
        t.tokens.push_back(
            ("[objekt." + QByteArray(50, 'x') + QByteArray::number(i) + "]").left(63));
        t.values.push_back("<" + QByteArray::number(i) + ">");
    }
    QByteArray line;
    for (int i = merge::kMaxVariables - 1; i >= 0; i -= 7)
        line += t.tokens[size_t(i)] + " ";
    EXPECT_EQ(indexedOutcome(line, t), literalOutcome(line, t));
}

// A token repeated past what a 16-bit count holds: each variable fills one occurrence, the rest
// stay, and the tokens after them are filled as usual.
TEST(TokenIndex, FillsOncePerVariableHoweverOftenATokenRepeats) {
    const Table one = {{"[o.a]", "[o.b]"}, {"1", "2"}};
    const Table twice = {{"[o.a]", "[o.a]", "[o.b]"}, {"1", "2", "3"}};
    for (const int copies : {65535, 65536, 65537, 70000, 131073}) {
        SCOPED_TRACE(copies);
        const QByteArray line = QByteArray("[o.a]").repeated(copies) + "[o.b]";
        const QByteArray rest = QByteArray("[o.a]").repeated(copies - 1);
        EXPECT_EQ(indexedOutcome(line, one), (Outcome{"1" + rest + "2", {true, true}}));
        EXPECT_EQ(indexedOutcome(line, twice),
                  (Outcome{"12" + rest.sliced(5) + "3", {true, true, true}}));
    }
}

// Every token of a full table in a 3 MB line, one of them half a million times: a count that
// wrapped would push more groups than the table has.
TEST(TokenIndex, ALongLineOfAFullTableStaysWithinItsTable) {
    Table t;
    for (int i = 0; i < merge::kMaxVariables; ++i) {
        t.tokens.push_back("[o.v" + QByteArray::number(i) + "]");
        t.values.push_back("<" + QByteArray::number(i) + ">");
    }
    QByteArray line;
    for (const QByteArray& token : t.tokens)
        line += token + " ";
    line += QByteArray("[o.v7]").repeated(500000);
    for (const QByteArray& token : t.tokens)
        line += token;
    ASSERT_GT(line.size(), 3000000);
    EXPECT_EQ(indexedOutcome(line, t), literalOutcome(line, t));
}
