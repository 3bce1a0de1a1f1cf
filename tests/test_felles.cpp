/*
 * Checks two small text helpers against tables of input and expected output, with weight on what
 * they must leave alone.
 */
#include "common/felles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using felles::ReplaceFirst;
using felles::TrimSpaces;

// Only the ordinary space counts as a blank. In " linje\r\n" the line end shields the right side,
// so just the first character goes.
TEST(Felles, TrimSpacesRemovesOnlyBlanksAtTheEnds) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u""_s, u""_s},
        {u"    "_s, u""_s},
        {u"  to ord  "_s, u"to ord"_s},
        {u"\tfane\t"_s, u"\tfane\t"_s},
        {u" linje\r\n"_s, u"linje\r\n"_s},
        {u"\u00A0hardt\u00A0"_s, u"\u00A0hardt\u00A0"_s},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(TrimSpaces(in), out);
    }
}

TEST(Felles, ReplaceFirstReplacesOnlyTheLeftmostExactOccurrence) {
    struct Case {
        const char* text;
        const char* token;
        const char* value;
        const char* expected;
    };
    // Case must match, and an empty token changes nothing. A value that holds the token itself is
    // put in once and not searched again.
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
