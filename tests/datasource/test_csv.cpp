/*
 * Checks how CSV text becomes objects, from finding the separator to quotes, line ends, trimming
 * and refusals. The fixture writes the given bytes to a file and opens it as a table; a helper
 * then pulls objects one by one and gathers their tags and values with the failure text and the
 * warnings. The tests compare that result. Separator finding is tested straight on a string,
 * without a file.
 */
#include "support/testenv.h"

#include "datasource/csvreader.h"
#include "datasource/datasource.h"

#include <QStringDecoder>

#include <string>
#include <vector>

using namespace datasource;

namespace {

using Object = std::vector<std::pair<std::string, std::string>>;

struct Read {
    std::vector<Object> objects;
    QString failure;
    QStringList warnings;
};

Read readAll(const QString& path, TableOptions options = {}) {
    Read read;
    // The callback writes into the local result, so it must not be called after this function
    // returns; the source is a local too and is destroyed first.
    options.warning = [&read](const QString& text) { read.warnings << text; };
    auto source = OpenTable(path, FileKind::Csv, options);
    while (source->nextObject()) {
        Object object;
        for (const Variable& v : source->variables())
            object.emplace_back(v.tag.toStdString(), v.value.toStdString());
        read.objects.push_back(std::move(object));
    }
    // A false from nextObject() means either the end or a failure, and only this text tells them
    // apart.
    read.failure = source->failure();
    return read;
}

class Csv : public UnitTest {
protected:
    Read read(const QByteArray& bytes, TableOptions options = {}) {
        return readAll(env.write(QStringLiteral("kunder.csv"), bytes), options);
    }
};

} // namespace

TEST(CsvSeparator, FoundFromTheHeadingLineOutsideQuotes) {
    struct Case {
        const char* text;
        char separator;
    };
    const Case cases[] = {
        {"navn;adresse;by\n", ';'},
        {"navn,adresse,by\n", ','},
        {"navn\tadresse\tby\n", '\t'},
        {"navn|adresse|by\n", '|'},
        {"\"etternavn, fornavn\";by\n", ';'},
        {"navn;by\na,b,c,d,e\n", ';'},  // only the heading line counts
        {"navn;by,land,verden\n", ','}, // the most frequent wins
        {"navn\n", ';'},                // none: one column
        {"a;b,c\n", ';'},               // a tie goes to the semicolon
        {"\"x\ny,z\";a;b\n", ';'},      // a quoted line end is no end of the heading
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::FindSeparator(c.text), c.separator) << c.text;
}

TEST_F(Csv, QuotesAsRfc4180HasThem) {
    const Read r = read("navn;merknad;by\r\n"
                        "\"Hansen; Ola\";\"sa \"\"hei\"\"\";\"Oslo\r\nSentrum\"\r\n"
                        "Kari;;Bergen\r\n");
    ASSERT_EQ(r.failure, QString());
    ASSERT_EQ(r.objects.size(), 2u);
    EXPECT_EQ(
        r.objects[0],
        (Object{{"navn", "Hansen; Ola"}, {"merknad", "sa \"hei\""}, {"by", "Oslo\r\nSentrum"}}));
    EXPECT_EQ(r.objects[1], (Object{{"navn", "Kari"}, {"merknad", ""}, {"by", "Bergen"}}));
    EXPECT_TRUE(r.warnings.isEmpty());
}

TEST_F(Csv, EveryLineEndAndEmptyLinesBetween) {
    // Rows are counted as a spreadsheet shows them: CR LF ends one row, an empty line is a row.
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const QByteArray e(end);
        // Row 1 is the heading, row 2 holds 1 and 2, row 3 is empty, row 4 has only a separator,
        // and row 5 has the letter Ł in column B. Rows 3 and 4 give no object but still count,
        // hence row 5 in the warning.
        const Read r = read("a;b" + e + "1;2" + e + e + ";" + e + "3;\xC5\x81" + e);
        ASSERT_EQ(r.objects.size(), 2u) << end;
        EXPECT_EQ(r.objects[1], (Object{{"a", "3"}, {"b", "?"}}));
        ASSERT_EQ(r.warnings.size(), 1);
        EXPECT_TRUE(r.warnings[0].endsWith(QStringLiteral("første gang i rad 5, kolonne B")))
            << r.warnings[0].toStdString();
    }
}

TEST_F(Csv, SpacesInValuesStayAndTagsAreTrimmed) {
    const Read r = read("  navn ; by\t\n Ola ;\tOslo \n");
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0], (Object{{"navn", " Ola "}, {"by", "\tOslo "}}));
}

TEST_F(Csv, TheSeparatorGivenWins) {
    TableOptions options;
    options.separator = ',';
    // Comma and semicolon tie in this heading, so the search would pick the semicolon; the given
    // comma makes a;b one tag.
    const Read r = read("a;b,c\n1;2,3\n", options);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0], (Object{{"a;b", "1;2"}, {"c", "3"}}));
}

TEST_F(Csv, QuoteThatNeverClosesIsRefused) {
    // The quote opens in row 2 and swallows the rest of the text. The message names the row where
    // it began, and the unfinished row gives no object.
    const Read r = read("a;b\n1;\"2\n3;4\n");
    EXPECT_EQ(r.objects.size(), 0u);
    EXPECT_TRUE(r.failure.contains(QStringLiteral("blir aldri lukket"))) << r.failure.toStdString();
    EXPECT_TRUE(r.failure.contains(QStringLiteral("rad 2"))) << r.failure.toStdString();
}

TEST_F(Csv, NoHeadingIsRefused) {
    for (const char* text : {"", "\n\n", ";;\n;\n"}) {
        const Read r = read(text);
        EXPECT_TRUE(r.failure.startsWith(QStringLiteral("Fant ingen overskrifter i "))) << text;
    }
}
