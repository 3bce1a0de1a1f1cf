// Any bytes as a part of a spreadsheet, in a container made around them, or as the whole file:
// the container, the parts' XML, the number formats and the object rules must take them without
// a crash, a hang, a read out of bounds or memory beyond their bounds.
//
// The first byte chooses: 0 the whole file; 1 the sheet of a workbook (XLSX); 2 its shared
// strings; 3 its styles; 4 its workbook; 5 the content of an OpenDocument spreadsheet (ODS).
#include "datasource/datasource.h"
#include "scratch.h"

#include <QByteArray>
#include <QFile>

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

QString& dataFile() {
    static QString name;
    return name;
}

const char kWorkbook[] =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Ark1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char kRels[] = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                     "</Relationships>";
const char kSheet[] = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                      "<c r=\"B1\" t=\"s\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" s=\"1\">"
                      "<v>45000.5</v></c><c r=\"B2\" t=\"b\"><v>1</v></c></row></sheetData>"
                      "</worksheet>";
const char kStrings[] = "<sst><si><t>navn</t></si><si><r><t>b</t></r><r><t>y</t></r></si></sst>";
const char kStyles[] =
    "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\"/>"
    "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>"
    "</styleSheet>";

bool writeZip(const std::map<std::string, QByteArray>& parts) {
    int error = 0;
    zip_t* z =
        zip_open(QFile::encodeName(dataFile()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = s ? zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
        // Stored, not deflated: compressing every part of every input cost most of the time,
        // and the reader's inflating is fuzzed through the raw files of mode 0.
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dataFile() = StartInScratchFolder(QStringLiteral("data.xlsx"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray part(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    const int mode = bytes[0] % 6;
    std::map<std::string, QByteArray> parts = {{"xl/workbook.xml", kWorkbook},
                                               {"xl/_rels/workbook.xml.rels", kRels},
                                               {"xl/worksheets/sheet1.xml", kSheet},
                                               {"xl/sharedStrings.xml", kStrings},
                                               {"xl/styles.xml", kStyles}};
    bool written = true;
    switch (mode) {
    case 0: {
        QFile file(dataFile());
        written = file.open(QIODevice::WriteOnly) && file.write(part) == part.size();
        break;
    }
    case 1:
        parts["xl/worksheets/sheet1.xml"] = part;
        break;
    case 2:
        parts["xl/sharedStrings.xml"] = part;
        break;
    case 3:
        parts["xl/styles.xml"] = part;
        break;
    case 4:
        parts["xl/workbook.xml"] = part;
        break;
    case 5:
        parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                 {"content.xml", part}};
        break;
    }
    if (mode != 0)
        written = writeZip(parts);
    if (!written)
        std::abort();
    const datasource::KindFound found = datasource::FindKind(dataFile());
    if (found.kind != datasource::FileKind::Ods && found.kind != datasource::FileKind::Xlsx)
        return 0;
    datasource::TableOptions options;
    options.warning = [](const QString&) {};
    auto source = datasource::OpenTable(dataFile(), found.kind, options);
    while (source->nextObject()) {
        if (source->variables().size() > size_t(datasource::kMaxVariables))
            std::abort();
    }
    return 0;
}
