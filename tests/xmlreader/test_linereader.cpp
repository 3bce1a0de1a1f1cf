#include "support/faultyfile.h"
#include "support/testenv.h"

#include "platform/ansi.h"
#include "textfiles/programlog.h"
#include "xmlreader/linebytes.h"
#include "xmlreader/linereader.h"

#include <QDir>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using namespace xmlreader;

namespace {

// The attribute rule read literally: one pass per "=\"", then the first blank through the first
// quote when the blank comes first.
QString naiveRemoveAttributes(QString s) {
    for (qsizetype p = s.indexOf(u"=\""_s); p >= 0; p = s.indexOf(u"=\""_s)) {
        s.remove(p, 2);
        const qsizetype b = s.indexOf(u' ');
        const qsizetype q = s.indexOf(u'"');
        if (b >= 0 && q >= 0 && b <= q)
            s.remove(b, q - b + 1);
    }
    return s;
}

// The letter repair read literally: row by row, the first occurrence replaced while there is one.
QString naiveFixLetters(QString s) {
    const std::pair<QString, QString> rows[] = {
        {u"\u00C3\u00A6"_s, u"æ"_s}, {u"\u00C3\u00B8"_s, u"ø"_s}, {u"\u00C3\u00A5"_s, u"å"_s},
        {u"\u00C3\u2020"_s, u"Æ"_s}, {u"\u00C3\u02DC"_s, u"Ø"_s}, {u"\u00C3\u2026"_s, u"Å"_s},
    };
    for (const auto& [misread, letter] : rows) {
        for (qsizetype at = s.indexOf(misread); at >= 0; at = s.indexOf(misread))
            s.replace(at, misread.size(), letter);
    }
    return s;
}

class XmlReader : public UnitTest {
protected:
    void verbose() {
        textfiles::SetLogEnabled(true);
        textfiles::SetVerboseLog(true);
    }
    QString file(const QString& name, const QByteArray& content) {
        return env.write(name, content);
    }
};

} // namespace

TEST(XmlReaderLines, FixLettersRepairsTheSixNorwegianLetters) {
    // What the UTF-8 bytes of æøåÆØÅ look like when read as Windows-1252.
    const QString misread =
        platform::fromAnsi(QByteArray("x\xC3\xA6\xC3\xB8\xC3\xA5\xC3\x86\xC3\x98\xC3\x85y"));
    EXPECT_EQ(XmlFixLetters(misread), u"xæøåÆØÅy"_s);
    // é (C3 A9) is not in the table and keeps its two characters.
    const QString other = platform::fromAnsi(QByteArray("\xC3\xA9\xC3\xA6"));
    EXPECT_EQ(XmlFixLetters(other), (u"\u00C3\u00A9æ"_s));
}

TEST_F(XmlReader, EncodingFollowsEveryLineThatDeclaresOne) {
    struct Case {
        const char* before; // a line that sets the encoding first
        const char* line;
        const char* after;
    };
    const char* iso = R"(<?xml version="1.0" encoding="iso-8859-1"?>)";
    const char* utf = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::vector<Case> cases = {
        {iso, utf, "UTF-8"},
        {iso, R"(<?xml version="1.0" encoding="utf-8"?>)", "iso-8859-1"},
        {utf, iso, "iso-8859-1"},
        {iso, R"(<x encoding="UTF-8" alt="iso-8859-1">)", "iso-8859-1"},
        {utf, R"(<?xml version="1.0" encoding="windows-1252"?>)", "UTF-8"},
        {iso, "<tekst>UTF-8</tekst>", "iso-8859-1"},
        {iso, R"(<a encoding="x">UTF-8</a>)", "UTF-8"},
        {iso, "<a encoding=UTF-8>", "iso-8859-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        XmlCleanLine(QString::fromLatin1(c.before));
        XmlCleanLine(QString::fromLatin1(c.line));
        EXPECT_EQ(XmlEncoding(), QLatin1String(c.after));
    }
}

// Cleaning also looks for the encoding, which the reader keeps for the whole process.
TEST_F(XmlReader, CleanLineTrimsBlanksAndRemovesAttributes) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"  <pris valuta=\"NOK\">100</pris>  "_s, u"<pris>100</pris>"_s},
        {u"<faktura nr=\"1\" type=\"a\">"_s, u"<faktura>"_s},
        {u"<a x=\"1 2\" y=\"3\">v</a>"_s, u"<a>v</a>"_s},
        {u"\t<navn>Ola</navn> "_s, u"\t<navn>Ola</navn>"_s},
        // Content that looks like an attribute goes from the line's first blank on.
        {u"<t>Hei og hå x=\"y\"</t>"_s, u"<t>Hei</t>"_s},
        // No quote after the pair: only the two characters go.
        {u"<a b=\"c"_s, u"<a bc"_s},
        // The blank comes after the first quote: only the pair goes.
        {u"<e a=\"1\"b=\"2\">x</e>"_s, u"<eb2\">x</e>"_s},
        {u"<e a= \"1\">x</e>"_s, u"<e a= \"1\">x</e>"_s},
        {u"<by>Bergen</by>"_s, u"<by>Bergen</by>"_s},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(XmlCleanLine(in), out);
    }
}

TEST(XmlReaderLines, AttributeRemovalMatchesTheLiteralRuleOnRandomLines) {
    // Lines made of the characters the rule looks at, so every odd combination turns up.
    const char16_t alphabet[] = u" \"=ab<>";
    QRandomGenerator random(1234);
    for (int round = 0; round < 20000; ++round) {
        QString line;
        const int length = random.bounded(0, round % 10 == 0 ? 200 : 40);
        for (int i = 0; i < length; ++i)
            line.append(QChar(alphabet[random.bounded(0, 7)]));
        ASSERT_EQ(RemoveAttributes(line), naiveRemoveAttributes(line)) << line.toStdString();
    }
}

// The reader cleans a line in its own bytes, in place: the same as the literal rules on the line
// read as UTF-16 text, bytes of the upper half and misread letters included.
TEST(XmlReaderLines, CleaningTheBytesMatchesTheLiteralRulesOnText) {
    const char alphabet[] = " \"=ab<>\xC3\xA6\x86\x80\xE6\t";
    QRandomGenerator random(2468);
    for (int round = 0; round < 20000; ++round) {
        QByteArray line;
        const int length = random.bounded(0, 60);
        for (int i = 0; i < length; ++i)
            line.append(alphabet[random.bounded(0, int(sizeof(alphabet)) - 1)]);
        for (const bool fix : {false, true}) {
            const QString text = platform::fromAnsi(line);
            const QString expected =
                naiveRemoveAttributes(xmlreader::TrimSpaces(fix ? naiveFixLetters(text) : text));
            QByteArray bytes = line;
            xmlreader::detail::CleanLineInPlace(bytes, fix);
            ASSERT_EQ(platform::fromAnsi(bytes), expected) << line.toHex().constData();
        }
    }
}

TEST(XmlReaderLines, LetterRepairMatchesTheLiteralRuleOnRandomLines) {
    // The lead character, every second character of the table, the letters themselves and a
    // stranger, so that runs, overlaps and near misses all turn up.
    const char16_t alphabet[] = u"\u00C3\u00A6\u00B8\u00A5\u2020\u02DC\u2026\u00E6\u00C5\u00E9x";
    QRandomGenerator random(4321);
    for (int round = 0; round < 20000; ++round) {
        QString line;
        const int length = random.bounded(0, 30);
        for (int i = 0; i < length; ++i)
            line.append(QChar(alphabet[random.bounded(0, 11)]));
        ASSERT_EQ(XmlFixLetters(line), naiveFixLetters(line)) << line.toStdString();
    }
}

TEST(XmlReaderLines, AttributeRemovalOnAHugeLineFinishes) {
    // A pass per attribute over the whole line would take hours here.
    QString line = u"<e"_s;
    for (int i = 0; i < 200000; ++i)
        line += u" a=\"1\""_s;
    line += u">x</e>"_s;
    EXPECT_EQ(RemoveAttributes(line), u"<e>x</e>"_s);
}

TEST(XmlReaderLines, ElementNameIsTheTextBetweenTheFirstBrackets) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"<faktura>"_s, u"faktura"_s},
        {u"  <faktura>x</faktura>"_s, u"faktura"_s},
        {u"abc>"_s, u"abc"_s},
        {u"<abc"_s, u""_s},
        {u">a<b>"_s, u""_s},
        {u"<>"_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(XmlElementName(in), out);
    }
}

TEST_F(XmlReader, FindStartSkipsDeclarationStylesheetAndRoot) {
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"plain", "<?xml version=\"1.0\" ?>\n<rot>\n<faktura nr=\"7\">\n<by>Bergen</by>\n"},
        {"common declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rot>\n<faktura>\n<by>Bergen</by>\n"},
        {"leading lines", "junk\n\n<?xml version=\"1.0\" ?>\n<rot>\n<faktura>\n<by>Bergen</by>\n"},
        {"stylesheet",
         "<?xml version=\"1.0\" ?>\n<?xml-stylesheet type=\"text/xsl\" href=\"a.xsl\"?>\n"
         "<rot>\n<faktura>\n<by>Bergen</by>\n"},
        {"CR LF", "<?xml version=\"1.0\" ?>\r\n<rot>\r\n<faktura>\r\n<by>Bergen</by>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(XmlOpen(file(u"f.xml"_s, c.content)));
        static_cast<void>(XmlFindStart());
        EXPECT_EQ(XmlObjectName(), u"faktura"_s);
        EXPECT_EQ(XmlReadLine().value(), u"<by>Bergen</by>"_s);
        XmlClose();
    }
}

TEST_F(XmlReader, StylesheetCountsOnlyRightAfterTheDeclaration) {
    XmlOpen(file(u"f.xml"_s, "<?xml version=\"1.0\" ?>\n<rot>\n<?xml-stylesheet?>\n<a>\n"));
    static_cast<void>(XmlFindStart());
    EXPECT_EQ(XmlObjectName(), u"?xml-stylesheet?"_s);
}

TEST_F(XmlReader, MissingDeclarationIsReportedAndKeepsTheObjectName) {
    verbose();
    XmlOpen(file(u"god.xml"_s, "<?xml version=\"1.0\" ?>\n<rot>\n<faktura>\n"));
    static_cast<void>(XmlFindStart());
    XmlClose();
    for (const QByteArray& content :
         {QByteArray(), QByteArray("<rot>\n<faktura>\n<by>Bergen</by>\n"),
          QByteArray("<?xml-stylesheet href=\"a\"?>\n<rot>\n"),
          // Found on the last line: the reader is at the end all the same.
          QByteArray("<?xml version=\"1.0\" ?>\n")}) {
        SCOPED_TRACE(content.toStdString());
        const int before = int(textfiles::LogLines().size());
        ASSERT_TRUE(XmlOpen(file(u"f.xml"_s, content)));
        static_cast<void>(XmlFindStart());
        ASSERT_EQ(textfiles::LogLines().size(), before + 1);
        EXPECT_EQ(LogMessagesOnly().last(), u"XML: 7003 Ikke en gyldig XML-fil"_s);
        EXPECT_EQ(XmlObjectName(), u"faktura"_s);
        EXPECT_EQ(XmlReadLine().value(), QString()); // at the end every read is empty
        XmlClose();
    }
}

TEST_F(XmlReader, ErrorsReachTheLogOnlyWhenVerbose) {
    textfiles::SetLogEnabled(true);
    EXPECT_FALSE(XmlOpen(u"mangler.xml"_s));
    EXPECT_TRUE(XmlOpenFailed());
    EXPECT_TRUE(textfiles::LogLines().isEmpty());
    textfiles::SetVerboseLog(true);
    EXPECT_FALSE(XmlOpen(u"mangler.xml"_s));
    const QString full = QDir(env.work()).filePath(u"mangler.xml"_s);
    EXPECT_EQ(LogMessagesOnly(), QStringList{u"XML: 7001 Kan ikke åpne "_s + full});
    ASSERT_EQ(env.messages.size(), 2);
    EXPECT_EQ(env.messages[1], u"Feil under åpning av "_s + full + u"  (FEILNR.: 2)"_s);

    ASSERT_TRUE(XmlOpen(file(u"f.xml"_s, "x\n")));
    EXPECT_FALSE(XmlOpenFailed());
    XmlClose();
    XmlClose(); // closing a closed file
    EXPECT_EQ(LogMessagesOnly().last(), u"XML: 7004 Feil under lukking av fil"_s);
}

TEST_F(XmlReader, EncodingIsKeptFromOneFileToTheNext) {
    const QByteArray latin = "<?xml version=\"1.0\" ?>\n<rot>\n<a>\n<n>\xC3\xB8</n>\n";
    ASSERT_TRUE(XmlOpen(file(u"latin.xml"_s, latin)));
    static_cast<void>(XmlFindStart());
    EXPECT_EQ(XmlReadLine().value(), (u"<n>\u00C3\u00B8</n>"_s)); // first file: no repair
    XmlClose();

    ASSERT_TRUE(XmlOpen(file(u"utf.xml"_s, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
    static_cast<void>(XmlFindStart());
    XmlClose();
    ASSERT_TRUE(XmlOpen(file(u"latin.xml"_s, latin)));
    static_cast<void>(XmlFindStart());
    EXPECT_EQ(XmlReadLine().value(), u"<n>ø</n>"_s); // the UTF-8 of the file before still holds
    XmlClose();
}

TEST_F(XmlReader, TheDeclarationLineIsRepairedByTheEncodingBeforeIt) {
    ASSERT_TRUE(
        XmlOpen(file(u"f.xml"_s, "<?xml encoding=\"UTF-8\" \xC3\xA6 ?>\n<n>\xC3\xA6</n>\n")));
    EXPECT_TRUE(XmlReadLine()->contains((u"\u00C3\u00A6"_s)));
    EXPECT_EQ(XmlReadLine().value(), u"<n>æ</n>"_s);
    XmlClose();
}

TEST_F(XmlReader, ObjectEndIsTheClosingTagAnywhereInTheLine) {
    ASSERT_TRUE(XmlOpen(file(u"f.xml"_s, "<?xml version=\"1.0\" ?>\n<rot>\n<faktura>\n"
                                         "<by>Bergen</by>\n<x/></faktura>\n")));
    static_cast<void>(XmlFindStart());
    static_cast<void>(XmlReadLine());
    EXPECT_FALSE(XmlObjectEnd());
    static_cast<void>(XmlReadLine());
    EXPECT_TRUE(XmlObjectEnd());
    XmlClose();
}

// A read that fails inside a line before the declaration was found ends the search; the part of
// the line read before the failure once kept the reader from ever being at the end.
TEST_F(XmlReader, AReadFailingBeforeTheDeclarationEndsTheSearch) {
    const QByteArray content = "forord\nmer forord\n<?xml version=\"1.0\" ?>\n<rot>\n<k>\n";
    for (const qsizetype failsAfter : {qsizetype(3), content.indexOf("mer") + 2, qsizetype(7)}) {
        SCOPED_TRACE(failsAfter);
        const QString name = file(u"f.xml"_s, content);
        FaultyFile failing(name, {.readFailsAfter = failsAfter});
        ASSERT_TRUE(XmlOpen(name));
        const platform::Result<void> started = XmlFindStart();
        EXPECT_NE(started.error(), 0);
        XmlClose();
    }
}

TEST(TrimSpaces, RemovesOnlyBlanksAtTheEnds) {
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
