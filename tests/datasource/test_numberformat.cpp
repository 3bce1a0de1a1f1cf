#include "datasource/numberformat.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

using datasource::detail::BuiltinFormatCode;
using datasource::detail::FormatGeneral;
using datasource::detail::NumberFormat;
using datasource::detail::ParseNumber;

// What LibreOffice Calc in Norwegian Bokmål shows for these values and codes (as it saves them
// "as shown"), the group separator being a no-break space.
TEST(NumberFormat, ShownAsANorwegianSpreadsheetShowsThem) {
    struct Case {
        double value;
        const char* code;
        const char16_t* shown;
    };
    // Rounding comes before layout: 999.999 becomes 1000.00 and so gains a group separator, and
    // 44927.999999 is 86399.91 seconds into its day, rounds to 86400 and moves to the next date. A
    // section for negative numbers replaces the minus sign, so -1234.5 gets brackets alone. An mm
    // beside hours or seconds means minutes, otherwise the month. In [h] whole days are counted
    // in: 1.5 days are 36 hours. A comma at the end divides by a thousand, so 1234 shows as 1.
    const Case cases[] = {
        {3.5, "General", u"3,5"},
        {1.0 / 3, "General", u"0,333333333333333"},
        {1e20, "General", u"1E+20"},
        {0.00001, "General", u"0,00001"},
        {1e-10, "General", u"1E-10"},
        {123456789012.0, "General", u"123456789012"},
        {1234567.891, "General", u"1234567,891"},
        {-2.25, "General", u"-2,25"},
        {150, "0000", u"0150"},
        {1234567.891, "#,##0.00", u"1\u00A0234\u00A0567,89"},
        {999.999, "#,##0.00", u"1\u00A0000,00"},
        {0.256, "0%", u"26%"},
        {0.2567, "0.00%", u"25,67%"},
        {-1234.5, "#,##0.00;(#,##0.00)", u"(1\u00A0234,50)"},
        {2, "0.00_);(0.00)", u"2,00 "},
        {45000.5, "DD.MM.YYYY", u"15.03.2023"},
        {45000.5, "dd\\.mm\\.yyyy", u"15.03.2023"},
        {45000.75, "hh:mm:ss", u"18:00:00"},
        {45000.5, "d. mmmm yyyy", u"15. mars 2023"},
        {45000.5, "d. mmm yy", u"15. mars 23"},
        {44927, "mmm mmmm mmmmm", u"jan. januar j"},
        {45000.5, "dddd", u"onsdag"},
        {45000.5, "ddd", u"on."},
        {44927, "ddd dddd", u"sø. søndag"},
        {12345678, "00 00 00 00", u"12 34 56 78"},
        {1234.5, "\"kr\" #,##0.00", u"kr 1\u00A0234,50"},
        {1234.5, "[$kr-414] #,##0.00", u"kr 1\u00A0234,50"},
        {1.5, "[h]:mm", u"36:00"},
        {1.25, "[mm]:ss", u"1800:00"},
        {0.5, "h:mm:ss.00", u"12:00:00,00"},
        {44927.999999, "dd.mm.yyyy hh:mm:ss", u"02.01.2023 00:00:00"},
        {45000.5, "mm:ss", u"00:00"},
        {45000.5, "h:mm AM/PM", u"12:00 p.m."},
        {45000.25, "h:mm AM/PM", u"6:00 a.m."},
        {1234.5, "0.00E+00", u"1,23E+03"},
        {0.00012, "0.00E+00", u"1,20E-04"},
        {-5, "0;-0;\"null\"", u"-5"},
        {0, "0;-0;\"null\"", u"null"},
        {0.5, "#.##", u",5"},
        {-0.001, "0.00", u"0,00"},
        {12.345, "0.0 \"kg\"", u"12,3 kg"},
        {1234, "#,##0,", u"1"},
        {5, "[Red]0;[Blue]-0", u"5"},
        {60, "dd.mm.yyyy", u"29.02.1900"},
        {61, "dd.mm.yyyy", u"01.03.1900"},
        {1, "dd.mm.yyyy", u"01.01.1900"},
    };
    for (const Case& c : cases) {
        const NumberFormat format(QString::fromUtf8(c.code));
        // Checked on its own, since an unsupported code falls back to General and could still show
        // the right text by chance.
        EXPECT_TRUE(format.supported()) << c.code;
        EXPECT_EQ(format.format(c.value, false).toStdU16String(), std::u16string(c.shown))
            << c.code << " on " << c.value;
    }
}

// The same date has a number 1462 lower in this system: 45000 - 1462 = 43538. Day 0 is a real date
// here, while the other system has 01.01.1900 as day 1 and counts a 29 February 1900 that the
// calendar never had, as days 60 and 61 in the table above show.
TEST(NumberFormat, The1904DateSystemCountsFromItsOwnDay) {
    const NumberFormat format(QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(format.format(0, true), QStringLiteral("01.01.1904"));
    EXPECT_EQ(format.format(43538, true), QStringLiteral("15.03.2023"));
    EXPECT_EQ(format.format(45000, false), QStringLiteral("15.03.2023"));
}

TEST(NumberFormat, WhatCannotBeShownFallsBackToGeneral) {
    for (const char* code : {"# ?/?", "[>100]0;0",
                             "# ?"
                             "?/?"
                             "?"}) {
        const NumberFormat format(QString::fromUtf8(code));
        EXPECT_FALSE(format.supported()) << code;
        EXPECT_EQ(format.format(2.5, false), QStringLiteral("2,5")) << code;
    }
}

TEST(NumberFormat, BuiltInNumbersAsNorwegianSettingsShowThem) {
    EXPECT_EQ(NumberFormat(BuiltinFormatCode(14)).format(45000.5, false),
              QStringLiteral("15.03.2023"));
    EXPECT_EQ(NumberFormat(BuiltinFormatCode(22)).format(45000.5, false),
              QStringLiteral("15.03.2023 12:00"));
    EXPECT_EQ(NumberFormat(BuiltinFormatCode(4)).format(1234.5, false),
              QString::fromUtf16(u"1\u00A0234,50"));
    EXPECT_EQ(BuiltinFormatCode(5), QString());
}

TEST(NumberFormat, ValuesAtTheEdgesOfDoubleStayBounded) {
    // Written in full, 1e308 has 309 digits; with 102 group separators and a minus sign that makes
    // 412 characters, so 600 leaves room for decimals but not for unbounded growth. It also lies
    // far beyond any date, and a hundred times it is more than a double can hold.
    const double edges[] = {1e308, -1e308, 4.9e-324, 0.0, -0.0};
    for (const char* code :
         {"General", "0.00", "#,##0", "0.00E+00", "dd.mm.yyyy", "[h]:mm", "0%"}) {
        const NumberFormat format(QString::fromUtf8(code));
        for (double v : edges)
            EXPECT_LT(format.format(v, false).size(), 600) << code << " " << v;
    }
    EXPECT_EQ(FormatGeneral(0), QStringLiteral("0"));
}

// The quick reading of a cell's number gives what Qt's gives, bit for bit, for what sheets write
// and for what they do not.
TEST(NumberFormat, ParseNumberReadsAsQtReads) {
    // These sit at the borders of the syntax and of the type: signs and points without digits,
    // spaces, inf, a decimal comma, a digit from another script. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so it must be rounded as Qt rounds it; 1e400 and 1e-400 are out
    // of range, and 4e-320 is below the smallest normal double.
    QStringList texts = {u"0"_s,
                         u"-0"_s,
                         u"2.25"_s,
                         u"-1E-3"_s,
                         u"1e+5"_s,
                         u"150"_s,
                         u"0150"_s,
                         u"1."_s,
                         u".5"_s,
                         u"+1"_s,
                         u"1e"_s,
                         u"1.2.3"_s,
                         u"--1"_s,
                         u"-"_s,
                         u""_s,
                         u" 1"_s,
                         u"1 "_s,
                         u"inf"_s,
                         u"-inf"_s,
                         u"nan"_s,
                         u"1e400"_s,
                         u"-1e400"_s,
                         u"1e-400"_s,
                         u"4e-320"_s,
                         u"2.2250738585072014e-308"_s,
                         u"1.7976931348623157e308"_s,
                         u"0.1"_s,
                         u"9007199254740993"_s,
                         u"1e-5"_s,
                         u"3,5"_s,
                         u"12345678901234567890123456789012345678901234567890123456789012345"_s,
                         u"1\u00A0000"_s,
                         u"\u0661"_s};
    // The fixed seed gives the same texts on each run, so a mismatch can be repeated.
    QRandomGenerator random(26);
    for (int i = 0; i < 20000; ++i) {
        // Random bits, unlike random values, spread the doubles evenly over the exponents, from
        // tiny to huge. About one in 2048 is an infinity or NaN and is left out.
        quint64 bits = random.generate64();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        // Seventeen significant digits identify a double exactly, six give a short text, and the
        // third is an amount from 0.00 to 9999.99.
        texts << QString::number(value, 'g', 17) << QString::number(value, 'g', 6)
              << QString::number(random.bounded(1000000) / 100.0, 'f', 2);
    }
    for (const QString& text : std::as_const(texts)) {
        bool quickOk = false;
        bool qtOk = false;
        const double quick = ParseNumber(text, &quickOk);
        const double qt = text.toDouble(&qtOk);
        ASSERT_EQ(quickOk, qtOk) << text.toStdString();
        // Comparing bytes tells -0 from 0 and lets identical NaNs pass, which == would not. It
        // covers refused texts as well, so ParseNumber() must return the same value as Qt even
        // when ok is false.
        ASSERT_EQ(std::memcmp(&quick, &qt, sizeof quick), 0) << text.toStdString();
    }
}

// The commonest codes are laid out the quick way; over awkward values (ties at the last decimal,
// signed zeros, the edges of double) and random ones of every size, they show exactly what the
// general steps show, and the other codes are not touched by it.
TEST(NumberFormat, PlainCodesShowWhatTheGeneralStepsShow) {
    const char* const codes[] = {"0",
                                 "0.00",
                                 "#,##0",
                                 "#,##0.00",
                                 "0000",
                                 "00000.0",
                                 "#",
                                 "#.##0",
                                 "#0.000",
                                 "##00",
                                 "#,##0.",
                                 "0,000",
                                 "#,##0.00;-#,##0.00",
                                 "#,##0;[Red]-#,##0",
                                 "0.00;(0.00);\"null\"",
                                 "#,##0.00 \"kr\"",
                                 "0%",
                                 "0.0E+00",
                                 "#,##0,",
                                 "?0.00",
                                 "0.0#"};
    // 0.125 and 2.5 are exact in binary and so true ties at two and at no decimals, while 1.005 is
    // stored slightly below its written value. 999.995 and 99999.95 lie where rounding may carry
    // into a further digit and shift the groups. Infinities and NaN must agree on both paths too.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.125,
                                  0.375,
                                  2.5,
                                  -2.5,
                                  0.005,
                                  1.005,
                                  999.995,
                                  1e15,
                                  1e-7,
                                  -1e-7,
                                  1234567,
                                  -1234567,
                                  0.5,
                                  1.5,
                                  99999.95,
                                  1e300,
                                  -1e300,
                                  5e-324,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    QRandomGenerator random(32);
    for (int i = 0; i < 4000; ++i) {
        // Whole numbers, cents and fractions at magnitudes from 1e-6 to 1e12.
        const double magnitude = std::pow(10.0, random.bounded(-6, 13));
        // The factor has at most six decimals, so small magnitudes give long fractions and large
        // ones nearly whole numbers. The magnitude ends at 1e12, as bounded() leaves out its upper
        // end.
        const double value = std::round(random.generateDouble() * 1e6) / 1e6 * magnitude;
        values.push_back(i % 2 ? -value : value);
        values.push_back(std::round(value * 100) / 100);
    }
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        const NumberFormat format(QString::fromLatin1(code));
        for (const double value : values) {
            // formatLiterally() is the yardstick: a change to the quick way that alters any of
            // these texts fails here, and the trace names the code.
            ASSERT_EQ(format.format(value, false), format.formatLiterally(value, false)) << value;
        }
    }
}
