#include "platform/ansi.h"

#include <gtest/gtest.h>

using platform::fromAnsi;
using platform::toAnsi;

TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toAnsi(text), all);
}

TEST(Ansi, MapsTheWindows1252Letters) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    const std::vector<Case> cases = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE6, 0x00E6},
        {0xF8, 0x00F8}, {0xC5, 0x00C5}, {0x1A, 0x001A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(fromAnsi(QByteArray(1, char(c.byte))), QString(QChar(c.unicode)));
        EXPECT_EQ(toAnsi(QString(QChar(c.unicode))), QByteArray(1, char(c.byte)));
    }
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Never 0x1A, which would end the file for the next reader.
    EXPECT_EQ(toAnsi(u"a\u0142b"), QByteArray("a?b"));
    EXPECT_EQ(toAnsi(u"\u65E5\u672C"), QByteArray("??"));
    EXPECT_EQ(toAnsi(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
}

// A text file in UTF-8 with a mark keeps a byte that is no valid UTF-8 as that byte, carried as
// a name carries it; valid UTF-8 reads as before.
TEST(Ansi, Utf8WithAMarkKeepsBytesThatAreNoUtf8) {
    const QByteArray bom = "\xEF\xBB\xBF";
    for (const QByteArray& body :
         {QByteArray("APPDATA=/home/Bj\xF8rg\r\n"), QByteArray("bl\xC3\xA5 \xE5 \xC3"),
          QByteArray("\xED\xA0\x80\xFF\xFE"), QByteArray("plain")}) {
        SCOPED_TRACE(body.toHex().toStdString());
        platform::TextEncoding found = platform::TextEncoding::Ansi;
        const QString text = platform::decodeText(bom + body, found);
        EXPECT_EQ(found, platform::TextEncoding::Utf8Bom);
        EXPECT_EQ(platform::encodeText(text, found), bom + body);
    }
    platform::TextEncoding found = platform::TextEncoding::Ansi;
    EXPECT_EQ(platform::decodeText(bom + "bl\xC3\xA5", found), QString::fromUtf8("bl\xC3\xA5"));
    EXPECT_EQ(platform::decodeText(bom + "Bj\xF8rg", found),
              QStringLiteral("Bj") + QChar(0xDCF8) + QStringLiteral("rg"));
}

// Lines are encoded one by one as the whole text would be, in every encoding a log may have.
TEST(Ansi, LinesEncodeAsTheirJoinedText) {
    const QStringList samples[] = {
        {},
        {QString()},
        {u"30.10.2011 14:05:09 START: /usr/bin/samflyt"_qs, u"æøå \u20AC \u0142"_qs},
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), u"\u65E5"_qs, QString(QChar(0xDCF8))},
    };
    using platform::TextEncoding;
    for (const QStringList& lines : samples) {
        QString joined;
        for (const QString& line : lines)
            joined += line + u"\r\n"_qs;
        for (const TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf8Bom,
                                            TextEncoding::Utf16LeBom, TextEncoding::Utf16BeBom}) {
            SCOPED_TRACE(lines.join(u'|').toStdString() + " " + std::to_string(int(encoding)));
            EXPECT_EQ(platform::encodeLines(lines, encoding),
                      platform::encodeText(joined, encoding));
        }
    }
}
