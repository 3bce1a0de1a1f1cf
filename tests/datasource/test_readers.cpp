/*
 * Runs whole tables through FindKind() and OpenTable() and compares what comes out for CSV, XLSX
 * and ODS. A common helper hooks up the warnings, pulls objects until the end, a failure or a
 * limit, and returns the lot in one struct. Several fixtures hold the same three rows, so the
 * formats can be held against each other; where a single rule or limit is at stake, the test makes
 * its own text or small ZIP container. Tags and values are compared as Windows-1252 bytes.
 */
#include "support/failingcall.h"
#include "support/testenv.h"

#include "datasource/datasource.h"
#include "platform/ansi.h"

#include <QFile>

#include <zip.h>

#include <string>
#include <vector>

using namespace datasource;

namespace {

const QString kFixtures = QStringLiteral(SAMFLYT_SOURCE_DIR "/tests/datasource/fixtures/");

using Object = std::vector<std::pair<QByteArray, QByteArray>>;

struct Read {
    QString objectName;
    std::vector<Object> objects;
    QString failure;
    QStringList warnings;
};

// stopAfter limits the number of objects taken, and -1 reads to the end. The limit is tested
// before nextObject(), so no object is fetched and then dropped.
Read readAll(const QString& path, FileKind kind, TableOptions options = {},
             qsizetype stopAfter = -1) {
    Read read;
    options.warning = [&read](const QString& text) { read.warnings << text; };
    auto source = OpenTable(path, kind, options);
    read.objectName = source->objectName();
    while ((stopAfter < 0 || qsizetype(read.objects.size()) < stopAfter) && source->nextObject()) {
        Object object;
        for (const Variable& v : source->variables())
            object.emplace_back(v.tag, v.value);
        read.objects.push_back(std::move(object));
    }
    // Objects given before a failure are kept beside its text, so a test has to look at both.
    read.failure = source->failure();
    return read;
}

// The readers give Windows-1252 bytes, so expected text written in UTF-8 must pass through here
// before it is compared; plain ASCII is the same in both.
QByteArray ansi(const char* utf8) {
    return platform::toAnsi(QString::fromUtf8(utf8));
}

// Pairs values with tags by position, so the second value belongs to postnr. At most eight values
// may be given, as there are eight tags.
Object row(std::initializer_list<const char*> values) {
    static const char* const tags[] = {"navn",  "postnr", "by",     "beløp",
                                       "andel", "dato",   "medlem", "merknad"};
    Object object;
    size_t i = 0;
    for (const char* v : values)
        object.emplace_back(ansi(tags[i++]), ansi(v));
    return object;
}

// The rows every file of the table holds, as the spreadsheet shows them.
const std::vector<Object>& expectedRows() {
    // Built at the first call and then shared. The values are texts as shown: postnr keeps its
    // leading zeros, thousands are set off with a no-break space, and a truth value is SANN or
    // USANN. They also hold quotes, a line break, a semicolon, a comma and a bar, so a CSV reader
    // that splits inside quotes fails on them.
    static const std::vector<Object> rows = {
        row({"Bjørg Ærø Håkonsen", "0150", "Ålesund", "1\u00A0234,50", "26%", "15.03.2023", "SANN",
             "sa \"hei\"; takk, og «farvel»"}),
        row({"Øystein Åsen", "0007", "Tromsø", "-3,50", "100%", "31.12.1999", "USANN",
             "to\nlinjer"}),
        row({"Zoë Müller", "9990", "Kjøpmannsgata 1 | 7013", "0,00", "50%", "29.02.2024", "SANN",
             "pris 12 € | i alt"}),
    };
    return rows;
}

// Gives UTF-8 lines such as navn=Kari|by=Bergen|, since raw Windows-1252 bytes are hard to read in
// a failure message.
std::string shown(const std::vector<Object>& objects) {
    std::string out;
    for (const Object& o : objects) {
        for (const auto& [tag, value] : o)
            out += platform::fromAnsi(tag).toStdString() + "=" +
                   platform::fromAnsi(value).toStdString() + "|";
        out += "\n";
    }
    return out;
}

class Readers : public UnitTest {};

} // namespace

TEST_F(Readers, EveryReaderGivesTheSameObjects) {
    struct Case {
        const char* file;
        FileKind kind;
    };
    const Case cases[] = {
        {"kunder.xlsx", FileKind::Xlsx},
        {"kunder-calc.xlsx", FileKind::Xlsx},
        {"kunder.ods", FileKind::Ods},
        {"kunder-utf8-semikolon.csv", FileKind::Csv},
        {"kunder-utf8-komma.csv", FileKind::Csv},
        {"kunder-utf16-tab.csv", FileKind::Csv},
        {"kunder-cp1252-strek.csv", FileKind::Csv},
        {"kunder-utf8bom-crlf.csv", FileKind::Csv},
        {"kunder-cp1252-cr.csv", FileKind::Csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = kFixtures + QString::fromUtf8(c.file);
        const KindFound found = FindKind(path);
        EXPECT_EQ(found.kind, c.kind) << found.message.toStdString();
        // Reads with the expected kind, not the one found, so a wrong answer from FindKind() does
        // not hide how the reader itself fares.
        const Read r = readAll(path, c.kind);
        EXPECT_EQ(r.failure, QString());
        EXPECT_EQ(shown(r.objects), shown(expectedRows()));
        EXPECT_EQ(r.objects, expectedRows());
        EXPECT_EQ(r.warnings, QStringList());
    }
}

TEST_F(Readers, TheObjectIsNamedAfterTheFileUnlessGiven) {
    EXPECT_EQ(readAll(kFixtures + QStringLiteral("kunder.xlsx"), FileKind::Xlsx).objectName,
              QStringLiteral("kunder"));
    TableOptions options;
    options.objectName = QStringLiteral("kunde");
    EXPECT_EQ(readAll(kFixtures + QStringLiteral("kunder.ods"), FileKind::Ods, options).objectName,
              QStringLiteral("kunde"));
}

TEST_F(Readers, AnotherSheetByNameAndAnUnknownOneNamesThoseThere) {
    for (const auto& [file, kind] :
         {std::pair{"kunder.xlsx", FileKind::Xlsx}, std::pair{"kunder-calc.xlsx", FileKind::Xlsx},
          std::pair{"kunder.ods", FileKind::Ods}}) {
        SCOPED_TRACE(file);
        TableOptions options;
        options.sheet = QStringLiteral("Andre");
        const Read other = readAll(kFixtures + QString::fromUtf8(file), kind, options);
        ASSERT_EQ(other.objects.size(), 1u) << other.failure.toStdString();
        EXPECT_EQ(other.objects[0], (Object{{"kode", "A1"}, {"tekst", "fra det andre arket"}}));
        options.sheet = QStringLiteral("Mangler");
        const Read none = readAll(kFixtures + QString::fromUtf8(file), kind, options);
        EXPECT_TRUE(none.objects.empty());
        // A sheet that is not there is a failure, not an empty table, and the message lists the
        // sheets there are.
        EXPECT_TRUE(none.failure.contains(QStringLiteral("\"Mangler\"")));
        EXPECT_TRUE(none.failure.endsWith(
            QStringLiteral("Arkene der er: \"Kunder\", \"Andre\", \"Formler\".")))
            << none.failure.toStdString();
    }
}

TEST_F(Readers, AFormulaShowsTheValueTheSpreadsheetSaved) {
    for (const auto& [file, kind] :
         {std::pair{"kunder-calc.xlsx", FileKind::Xlsx}, std::pair{"kunder.ods", FileKind::Ods}}) {
        SCOPED_TRACE(file);
        TableOptions options;
        options.sheet = QStringLiteral("Formler");
        const Read r = readAll(kFixtures + QString::fromUtf8(file), kind, options);
        ASSERT_EQ(r.objects.size(), 1u) << r.failure.toStdString();
        // An error such as #DIV/0! is what the cell shows and passes as text; it does not fail the
        // read.
        EXPECT_EQ(
            r.objects[0],
            (Object{
                {"sum", "7"}, {"feil", "#DIV/0!"}, {"tekst", ansi("Ålesund")}, {"sann", "SANN"}}));
    }
}

TEST_F(Readers, RepeatedRowsAndColumnsCostNothingAndMergedCellsGiveTheFirstOnly) {
    const Read r = readAll(kFixtures + QStringLiteral("gjentatt.ods"), FileKind::Ods);
    EXPECT_EQ(r.failure, QString());
    // Kari, three copies of a repeated row and the merged row make five. The cell covered by the
    // merge still has its place and gives an empty value.
    ASSERT_EQ(r.objects.size(), 5u) << shown(r.objects);
    EXPECT_EQ(r.objects[0], (Object{{"navn", "Kari"}, {"by", "Bergen"}}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(r.objects[size_t(k)], (Object{{"navn", "Lik"}, {"by", "Rad"}}));
    EXPECT_EQ(r.objects[4], (Object{{"navn", ansi("Sammenslått")}, {"by", ""}}));
    EXPECT_EQ(r.warnings, QStringList());
}

TEST_F(Readers, AZipBombGivesItsFirstRowsThenStopsWithinBounds) {
    const Read r = readAll(kFixtures + QStringLiteral("bombe.xlsx"), FileKind::Xlsx);
    // The row before the limit is still delivered. Only the failure text tells that the table was
    // cut short, so a caller must check it after the last object.
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0], (Object{{"navn", "Kari"}}));
    EXPECT_TRUE(r.failure.contains(QStringLiteral("holder mer enn 24 MB")))
        << r.failure.toStdString();
}

TEST_F(Readers, TheKindComesFromTheContent) {
    // An unreadable fixture gives an empty array, caught by the ASSERT below; that macro cannot
    // stand in a lambda that returns a value.
    const QByteArray xlsx = [] {
        QFile f(kFixtures + QStringLiteral("kunder.xlsx"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(xlsx.isEmpty());
    struct Case {
        const char* name;
        QByteArray bytes;
        FileKind kind;
        const char* message; // a part of the refusal
    };
    // Content goes before the name: XLSX bytes named .txt are XLSX. With .XML the name decides, in
    // capitals too, even over CSV text. Half a ZIP is refused, as the directory of its parts lies
    // at the end. An XML declaration may come after other lines and have a carriage return inside
    // it, while <?xml-stylesheet is no declaration. The length 28 is fourteen letters of two bytes
    // each; without it the array would end at the first zero byte.
    const Case cases[] = {
        {"kunder.txt", xlsx, FileKind::Xlsx, ""},
        {"kunder.csv", xlsx.left(xlsx.size() / 2), FileKind::Refused, "skadet eller avkuttet ZIP"},
        {"kunder.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'), FileKind::Refused,
         "skadet eller avkuttet ZIP"},
        {"gammel.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'),
         FileKind::Refused, "Lagre det som .xlsx, .ods eller .csv"},
        {"kryptert.xlsx",
         QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0') +
             QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28),
         FileKind::Refused, "er kryptert"},
        {"data.XML", "navn;by\n", FileKind::Xml, ""},
        {"data.txt", "linje\n\n<?xml version=\"1.0\" ?>\n<a>\n", FileKind::Xml, ""},
        {"data.txt", "a\r\n<?x\rml version=\"1.0\"?>", FileKind::Xml, ""},
        {"data.txt", "a\x1A<?xml version=\"1.0\"?>", FileKind::Csv, ""},
        {"data.txt", "<?xml-stylesheet href=\"a\"?>\nnavn\n", FileKind::Csv, ""},
        {"data.txt", "navn;by\nOla;Oslo\n", FileKind::Csv, ""},
        {"tom.csv", "", FileKind::Csv, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = env.write(QString::fromUtf8(c.name), c.bytes);
        const KindFound found = FindKind(path);
        EXPECT_EQ(found.kind, c.kind) << found.message.toStdString();
        EXPECT_TRUE(found.message.contains(QString::fromUtf8(c.message)))
            << found.message.toStdString();
    }
}

TEST_F(Readers, AZipOfSomethingElseIsNoSpreadsheet) {
    // A text document of the same family is a ZIP with a mimetype, but no sheet.
    const QByteArray ods = [] {
        QFile f(kFixtures + QStringLiteral("kunder.ods"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QByteArray odt = ods;
    // Found as plain bytes, so the type is stored uncompressed. Its replacement also has 24 bytes,
    // which keeps the sizes and offsets in the ZIP right.
    const qsizetype at = odt.indexOf("opendocument.spreadsheet");
    ASSERT_GT(at, 0);
    odt.replace(at, 24, "opendocument.textxxxxxxx");
    const KindFound found = FindKind(env.write(QStringLiteral("brev.odt"), odt));
    EXPECT_EQ(found.kind, FileKind::Refused);
}

TEST_F(Readers, TheObjectRulesOfTheHeadingRow) {
    struct Case {
        const char* csv;
        std::vector<Object> objects;
        QStringList warnings;
    };
    const QString file = env.path(QStringLiteral("t.csv"));
    // In the second case columns B and D lack a heading: the warning names the first and counts
    // the other. In the fourth, rows 3 and 4 are both too long, but only row 3 is reported. The
    // texts are compared whole, path included.
    const std::vector<Case> cases = {
        // Empty cells after the last heading are no columns; no warning.
        {"a;b;;;\n1;2;;;\n", {{{"a", "1"}, {"b", "2"}}}, {}},
        // An empty heading between two skips its column, with one warning.
        {"a;;b;;c\n1;x;2;y;3\n4;z;5;w;6\n",
         {{{"a", "1"}, {"b", "2"}, {"c", "3"}}, {{"a", "4"}, {"b", "5"}, {"c", "6"}}},
         {QStringLiteral("Kolonne B og 1 andre kolonner i ") + file +
          QStringLiteral(" har ingen overskrift og blir ikke lest")}},
        // Repeated headings stay, in order.
        {"a;a;b\n1;2;3\n", {{{"a", "1"}, {"a", "2"}, {"b", "3"}}}, {}},
        // Fewer cells give empty values; more give one warning for the file.
        {"a;b\n1\n1;2;3\n4;5;6\n",
         {{{"a", "1"}, {"b", ""}}, {{"a", "1"}, {"b", "2"}}, {{"a", "4"}, {"b", "5"}}},
         {QStringLiteral("Rad 3 i ") + file +
          QStringLiteral(" har flere celler enn det er overskrifter; de overskytende blir ikke "
                         "lest")}},
        // Headings start at the first row with text.
        {"\n;;\na\n1\n", {{{"a", "1"}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        env.write(QStringLiteral("t.csv"), c.csv);
        const Read r = readAll(file, FileKind::Csv);
        EXPECT_EQ(r.failure, QString());
        EXPECT_EQ(shown(r.objects), shown(c.objects));
        EXPECT_EQ(r.warnings, c.warnings);
    }
}

TEST_F(Readers, AtMost256VariablesAndTheRestWithOneWarning) {
    QByteArray headings, values;
    for (int i = 1; i <= 300; ++i) {
        // The semicolon at the end makes a 301st cell, empty in both lines; it must not add a
        // warning to the one about the limit.
        headings += "h" + QByteArray::number(i) + ";";
        values += QByteArray::number(i) + ";";
    }
    const QString file = env.write(QStringLiteral("bred.csv"), headings + "\n" + values + "\n");
    const Read r = readAll(file, FileKind::Csv);
    ASSERT_EQ(r.objects.size(), 1u);
    ASSERT_EQ(r.objects[0].size(), 256u);
    EXPECT_EQ(r.objects[0].back(), (std::pair<QByteArray, QByteArray>{"h256", "256"}));
    EXPECT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings.value(0).contains(QStringLiteral("mer enn 256 overskrifter")));
}

TEST_F(Readers, ALetterWindows1252LacksBecomesAQuestionMarkWithOneWarning) {
    const QString file =
        env.write(QStringLiteral("tegn.csv"),
                  QStringLiteral("navn;by\nOla;Oslo\nŁukasz;Łódź\nĆ;x\n").toUtf8());
    const Read r = readAll(file, FileKind::Csv);
    ASSERT_EQ(r.objects.size(), 3u);
    // The byte F3 is ó, which Windows-1252 has. The literal is split after it because d is a
    // hexadecimal digit too and would be taken into the escape.
    EXPECT_EQ(r.objects[1], (Object{{"navn", "?ukasz"},
                                    {"by", "?\xF3"
                                           "d?"}}));
    // Four letters are replaced, in rows 3 and 4, but the warning comes once and names the first
    // place, the heading being row 1.
    EXPECT_EQ(r.warnings,
              QStringList{QStringLiteral("Tegn som Windows-1252 ikke har, er byttet med \"?\" i ") +
                          file + QStringLiteral(", første gang i rad 3, kolonne A")});
}

TEST_F(Readers, ValuesAreNotCutAndATenMegabyteCellIsReadWhole) {
    const QByteArray big(10 * 1024 * 1024, 'x');
    const QString file =
        env.write(QStringLiteral("stor.csv"), "navn;merknad\nOla;\"" + big + "\"\n");
    const Read r = readAll(file, FileKind::Csv);
    ASSERT_EQ(r.objects.size(), 1u) << r.failure.toStdString();
    EXPECT_EQ(r.objects[0][1].second.size(), big.size());
}

TEST_F(Readers, EveryFailedReadOfTheFileIsReported) {
    // Each call on the file fails in turn: the reader stops with a message, never a crash, and
    // never passes for a shorter file.
    for (const auto& [file, kind] :
         {std::pair{"kunder-utf8-semikolon.csv", FileKind::Csv},
          std::pair{"kunder.xlsx", FileKind::Xlsx}, std::pair{"kunder.ods", FileKind::Ods}}) {
        SCOPED_TRACE(file);
        const QString path = kFixtures + QString::fromUtf8(file);
        // n is the call that fails. It rises by one until a read ends without reaching its nth
        // call, so each call the reader makes has failed once, however many there are.
        for (qint64 n = 1;; ++n) {
            FailingCall failing({n, EIO});
            const Read r = readAll(path, kind);
            // Not fired means the read made fewer than n calls and ran undisturbed, so it must
            // give the whole table.
            if (!failing.fired()) {
                EXPECT_EQ(r.objects, expectedRows());
                break;
            }
            // A failed close after a whole read loses nothing; any other failure is reported.
            if (failing.failed() == QStringLiteral("close"))
                EXPECT_EQ(r.objects, expectedRows());
            else
                EXPECT_FALSE(r.failure.isEmpty())
                    << "call " << n << " " << failing.failed().toStdString();
        }
    }
}

namespace {

// A container made here, to show one fault at a time in a part a program would write otherwise.
QString makeZip(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& parts) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The last argument, 0, leaves the memory with the caller. libzip does not copy it and
        // reads it in zip_close(), so the parts must live and stay unchanged until then.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        EXPECT_GE(zip_file_add(z, name, s, ZIP_FL_OVERWRITE), 0);
    }
    // The container is written to disk only here, from the sources added above.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// The prefixes used in the rows must be bound to these namespaces, or they mean nothing to a
// reader that heeds namespaces.
const char kTableNs[] = "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";

QString makeOds(const QString& path, const QByteArray& rows) {
    return makeZip(
        path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml", QByteArray("<d ") + kTableNs + "><table:table table:name=\"A\">" +
                                   rows + "</table:table></d>"}});
}

// The reader has to follow a chain: the r:id of the sheet, rId1, leads to the relationship with
// that Id, and its target to the part. The leading slash counts from the root of the container,
// where the part is stored as xl/ark.xml. There are no shared strings, so text cells in the rows
// are written as inlineStr.
QString makeXlsx(const QString& path, const QByteArray& rows) {
    return makeZip(
        path,
        {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" r:id=\"rId1\"/>"
                             "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"/xl/ark.xml\"/></Relationships>"},
         {"xl/ark.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}});
}

} // namespace

TEST_F(Readers, RepeatCountsAtTheLimitOfTheirType) {
    // Rows and cells repeated 2^63 - 1 times: counted, never expanded beyond the columns a sheet
    // can have, and a repeated row with text gives its copies one at a time.
    const QString path = makeOds(
        env.path(QStringLiteral("grense.ods")),
        "<table:table-row><table:table-cell table:number-columns-repeated=\"9223372036854775807\">"
        "<text:p>x</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"9223372036854775807\"/>"
        "<table:table-row table:number-rows-repeated=\"9223372036854775807\">"
        "<table:table-cell table:number-columns-repeated=\"4294967296\"><text:p>y</text:p>"
        "</table:table-cell></table:table-row>");
    // Without the limit of three the read would go on through 2^63 - 1 copies of the last row.
    const Read r = readAll(path, FileKind::Ods, {}, 3);
    ASSERT_EQ(r.objects.size(), 3u) << r.failure.toStdString();
    EXPECT_EQ(r.objects[2].size(), 256u);
    EXPECT_EQ(r.objects[2].front(), (std::pair<QByteArray, QByteArray>{"x", "y"}));
    // The number 1099511627777 below is 2^40 + 1: the count stops at 2^40 within the empty rows,
    // and the first row with y comes next. It has more cells than there are headings, hence the
    // second warning, given once for all three objects.
    ASSERT_EQ(r.warnings.size(), 2) << r.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("mer enn 256 overskrifter")));
    // Row numbers are counted up to 2^40, far beyond any sheet, and never wrap.
    EXPECT_TRUE(r.warnings[1].startsWith(QStringLiteral("Rad 1099511627777 i ")))
        << r.warnings[1].toStdString();
}

TEST_F(Readers, CellReferencesAtTheLimitOfTheirType) {
    // XFD is column 16384, the last a sheet can have, and b is its heading. ZZZZ lies beyond it:
    // that cell must neither fail the read nor add a variable. XFD9 stands in a row with another
    // number and still gives b the value 3, so its letters decide. The number of the third row
    // does not fit in 64 bits, yet the row is read.
    const QString path =
        makeXlsx(env.path(QStringLiteral("grense.xlsx")),
                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                 "<c r=\"XFD1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                 "<row r=\"9223372036854775807\"><c r=\"A9223372036854775807\"><v>1</v></c>"
                 "<c r=\"ZZZZ9\"><v>2</v></c><c r=\"XFD9\"><v>3</v></c></row>"
                 "<row r=\"99999999999999999999\"><c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c></row>");
    const Read r = readAll(path, FileKind::Xlsx);
    EXPECT_EQ(r.failure, QString());
    ASSERT_EQ(r.objects.size(), 2u) << shown(r.objects);
    EXPECT_EQ(r.objects[0].size(), 2u);
    EXPECT_EQ(r.objects[0][1], (std::pair<QByteArray, QByteArray>{"b", "3"}));
    EXPECT_EQ(r.objects[1][0], (std::pair<QByteArray, QByteArray>{"a", "#DIV/0!"}));
}

TEST_F(Readers, AnEncryptedOpenDocumentFileSaysSo) {
    const QString path =
        makeZip(env.path(QStringLiteral("hemmelig.ods")),
                {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                 {"META-INF/manifest.xml", "<manifest><file-entry><encryption-data/></file-entry>"
                                           "</manifest>"},
                 {"content.xml", QByteArray(200, '\x7f')}});
    // Encryption does not change the kind found here, unlike the encrypted .xlsx above, which
    // FindKind() refuses; the refusal comes on reading.
    EXPECT_EQ(FindKind(path).kind, FileKind::Ods);
    const Read r = readAll(path, FileKind::Ods);
    // The content is 200 bytes that are no XML, so the message must come from the encryption noted
    // in the manifest, not from a fault in parsing.
    EXPECT_TRUE(r.failure.contains(QStringLiteral("er kryptert"))) << r.failure.toStdString();
}
