#include "merge/audit.h"
#include "platform/ansi.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The audit read literally: at every place where "[" + object + "." begins, the text up to the
// next "]" is a token of the object unless a "[" stands inside it; it is noted unless the table
// has it (cut to 63 bytes, as the table cuts). A line without a further "]" ends the search.
struct LiteralAudit {
    QByteArray tokenStart;
    std::vector<QByteArray> tokens;
    std::vector<bool> used;
    QStringList unresolved;

    void scanLine(QByteArrayView line, qint64 number) {
        for (qsizetype at = line.indexOf(tokenStart); at >= 0;
             at = line.indexOf(tokenStart, at + 1)) {
            const qsizetype close = line.indexOf(']', at + tokenStart.size());
            if (close < 0)
                return;
            const QByteArrayView token = line.sliced(at, close - at + 1);
            const QByteArrayView cut = token.first(std::min<qsizetype>(token.size(), 63));
            bool known = false;
            for (const QByteArray& t : tokens)
                known = known || t == cut;
            if (token.sliced(1).contains('[') || known)
                continue;
            unresolved.append(u"HINT: Ufylt felt "_s + platform::fromAnsi(token) + u" i linje "_s +
                              QString::number(number));
        }
    }
    QStringList hints() const {
        QStringList lines = unresolved;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (!used[i])
                lines.append(u"HINT: Ubrukt variabel "_s + platform::fromAnsi(tokens[i]));
        }
        return lines;
    }
};

QByteArray pick(QRandomGenerator& r, const std::vector<QByteArray>& from) {
    return from[size_t(r.bounded(int(from.size())))];
}

} // namespace

// Object names that make the start of a token overlap itself, hold a "[" or a "]", or are empty;
// lines of starts, brackets, known and unknown tokens and tokens longer than the table keeps.
TEST(MergeAudit, GivesTheHintsOfTheLiteralRuleOnRandomLines) {
    const std::vector<QByteArray> objects = {"k", "", "a.", "k.k", "a]b", "a[b", ".", "[k"};
    QRandomGenerator r(1611);
    for (int round = 0; round < 3000; ++round) {
        const QByteArray object = pick(r, objects);
        const QByteArray start = "[" + object + ".";
        const QByteArray longTag = QByteArray(70, 'x');
        LiteralAudit literal{start, {}, {}, {}};
        const std::vector<QByteArray> tags = {"a", "b", "", "a]", longTag, longTag + "y"};
        for (int i = r.bounded(0, 5); i > 0; --i) {
            literal.tokens.push_back((start + pick(r, tags) + "]").left(63));
            literal.used.push_back(r.bounded(2) == 1);
        }
        const std::vector<QByteArray> pieces = {
            start, start + "a]", start + "zz]", "]", "[",
            "a",   object,       ".",           " ", start + longTag + "]"};
        merge::MergeAudit audit(start, literal.tokens.data(), int(literal.tokens.size()));
        audit.used() = literal.used;
        for (int n = 1; n <= 3; ++n) {
            QByteArray line;
            for (int i = r.bounded(0, 12); i > 0; --i)
                line += pick(r, pieces);
            const qint64 number = n == 3 ? std::numeric_limits<qint64>::max() : n;
            audit.scanLine(line, number);
            literal.scanLine(line, number);
        }
        ASSERT_EQ(audit.hints(), literal.hints()) << "round " << round;
    }
}

// Lines far longer than the random ones, where each "[f." would once scan on to the line's last
// "]": the same hints, token for token.
TEST(MergeAudit, LongLinesOfTokenStartsGiveTheLiteralHints) {
    const QByteArray start = "[f.";
    const std::vector<QByteArray> tokens = {"[f.a]"};
    struct Case {
        const char* name;
        QByteArray line;
        qsizetype unfilled;
        QString first; // the first hint, when there is one; the last is always that of "[f.]"
    };
    const QString last = u"HINT: Ufylt felt [f.] i linje 7"_s;
    const Case cases[] = {
        // Every token but the last holds the "[" of the next one.
        {"starts, then one bracket", start.repeated(300000) + "]", 1, last},
        {"starts without a bracket", start.repeated(300000), 0, {}},
        {"unknown tokens between starts", ("[f.x]" + start).repeated(100000) + "]", 100001,
         u"HINT: Ufylt felt [f.x] i linje 7"_s},
        {"known tokens", QByteArray("[f.a]").repeated(300000) + "[f.]", 1, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        merge::MergeAudit audit(start, tokens.data(), 1);
        audit.used()[0] = true;
        audit.scanLine(c.line, 7);
        const QStringList hints = audit.hints();
        ASSERT_EQ(hints.size(), c.unfilled);
        if (c.unfilled > 0) {
            EXPECT_EQ(hints.front(), c.first);
            EXPECT_EQ(hints.back(), last);
        }
    }
}
