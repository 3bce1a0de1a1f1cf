#include "merge/tokenrule.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using merge::MakeToken;
using merge::ReplaceFirst;
using merge::TokenStart;

TEST(TokenRule, ReplaceFirstReplacesOnlyTheLeftmostExactOccurrence) {
    struct Case {
        const char* text;
        const char* token;
        const char* value;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Hei [k.navn]!", "[k.navn]", "Ola", "Hei Ola!"},
        {"[k.navn][k.navn]", "[k.navn]", "Ola", "Ola[k.navn]"},
        {"[K.navn]", "[k.navn]", "Ola", "[K.navn]"},
        {"ingen", "[k.navn]", "Ola", "ingen"},
        {"[k.navn]", "[k.navn]", "", ""},
        {"[k.navn]", "[k.navn]", "[k.navn]x", "[k.navn]x"},
        {"abc", "", "X", "abc"},
        {"", "[a]", "X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceFirst(c.text, c.token, c.value), QByteArray(c.expected));
    }
}

// The table keeps 63 bytes of a token, whatever the object name and tag.
TEST(TokenRule, ATokenIsCutToSixtyThreeBytes) {
    const QByteArray start = TokenStart("k");
    EXPECT_EQ(start, QByteArray("[k."));
    for (const qsizetype tag : {0, 58, 59, 60, 61, 1000}) {
        SCOPED_TRACE(tag);
        const QByteArray whole = "[k." + QByteArray(tag, 'x') + ']';
        EXPECT_EQ(MakeToken(start, QByteArray(tag, 'x')), whole.left(63));
    }
}

// A slot filled again in its own memory holds the same token as a new one, whatever it held
// before: longer, shorter, cut or empty.
TEST(TokenRule, ATokenMadeIntoASlotIsTheTokenMadeAfresh) {
    const QByteArray start = TokenStart("k");
    QByteArray slot;
    for (const qsizetype tag : {1000, 0, 61, 3, 59, 60, 1000, 1}) {
        SCOPED_TRACE(tag);
        merge::MakeTokenInto(slot, start, QByteArray(tag, 'x'));
        EXPECT_EQ(slot, MakeToken(start, QByteArray(tag, 'x')));
        EXPECT_LE(slot.size(), merge::kTokenLength);
    }
}
