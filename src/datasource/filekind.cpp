#include "datasource/datasource.h"
#include "datasource/filebytes.h"
#include "datasource/zipcontainer.h"

#include <cstring>
#include <string.h>

// The kind of a data file is read from its first bytes, never from its name alone: a workbook
// saved under another name is still a workbook. Only the XML data file may also be known by its
// name, as it always was.
namespace datasource {
namespace {

constexpr char kZip[] = "PK\x03\x04";
constexpr char kEmptyZip[] = "PK\x05\x06";
constexpr char kOle2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype kBlock = 1024 * 1024;
// A line longer than this is only searched for the declaration as read, not handed to the test.
constexpr qsizetype kMaxTestedLine = 1024 * 1024;

bool holds(QByteArrayView text, QByteArrayView what) {
    return text.size() >= what.size() &&
           ::memmem(text.data(), size_t(text.size()), what.data(), size_t(what.size())) != nullptr;
}

KindFound refused(const QString& message) {
    return {FileKind::Refused, message};
}

KindFound unreadable(const QString& message) {
    return {FileKind::Refused, message, true};
}

KindFound spreadsheetKind(const QString& fileName) {
    detail::ZipContainer zip;
    if (!zip.open(fileName))
        return refused(zip.failure());
    if (zip.has("mimetype")) {
        QByteArray mimetype;
        if (!zip.readSmall("mimetype", mimetype, 256))
            return refused(zip.failure());
        if (mimetype.trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return {FileKind::Ods, {}};
    }
    if (zip.has("xl/workbook.xml"))
        return {FileKind::Xlsx, {}};
    return refused(fileName + QStringLiteral(" er en ZIP-fil, men ikke et regneark. Samflyt leser "
                                             "regneark som .ods og .xlsx."));
}

// The lines as the XML reader reads them: ended by LF, every CR dropped, the file ended by
// Ctrl-Z. True when one of them is a declaration.
bool holdsDeclaration(detail::FileBytes& file, QByteArray block, const DeclarationTest& test,
                      QString& failure) {
    QByteArray line;
    bool cut = false; // the line outgrew kMaxTestedLine: only its last bytes are kept
    const auto append = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (block[i] != '\r')
                line += block[i];
        }
        if (line.size() > kMaxTestedLine) {
            cut = cut || !holds(line, "<?xml ");
            if (cut)
                line = line.right(5);
        }
    };
    const auto declares = [&] { return holds(line, "<?xml ") || (!cut && test && test(line)); };
    while (true) {
        qsizetype stop = block.indexOf('\x1A');
        const bool last = stop >= 0 || file.atEnd();
        if (stop < 0)
            stop = block.size();
        qsizetype from = 0;
        for (qsizetype lf = block.indexOf('\n'); lf >= 0 && lf < stop;
             lf = block.indexOf('\n', from)) {
            append(from, lf);
            if (declares())
                return true;
            line.clear();
            cut = false;
            from = lf + 1;
        }
        append(from, stop);
        if (last)
            return !line.isEmpty() && declares();
        if (!file.read(block, kBlock)) {
            failure = file.failure();
            return false;
        }
    }
}

} // namespace

KindFound FindKind(const QString& fileName, const DeclarationTest& declaration) {
    // Known by its name, the XML data file is read by its own reader alone, exactly as it always
    // was, also where the disk fails: no byte of it is read here.
    if (fileName.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        return {FileKind::Xml, {}};
    detail::FileBytes file;
    if (!file.open(fileName))
        return unreadable(file.failure());
    QByteArray first;
    if (!file.read(first, 8))
        return unreadable(file.failure());
    if (first.startsWith(kZip) || first.startsWith(kEmptyZip)) {
        file.close();
        return spreadsheetKind(fileName);
    }
    if (first.startsWith(QByteArrayView(kOle2, 8))) {
        QByteArray directory;
        if (!file.read(directory, kBlock))
            return unreadable(file.failure());
        first += directory;
        // An encrypted workbook of today is kept in the old container, named so inside it.
        const QByteArrayView encrypted("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
        if (holds(first, encrypted))
            return refused(fileName +
                           QStringLiteral(" er kryptert (beskyttet med passord). "
                                          "Lagre regnearket uten passord og prøv igjen."));
        return refused(fileName + QStringLiteral(" er et regneark i det gamle Excel-formatet "
                                                 "(.xls), som Samflyt ikke leser. Lagre det som "
                                                 ".xlsx, .ods eller .csv og prøv igjen."));
    }
    QString failure;
    if (holdsDeclaration(file, std::move(first), declaration, failure))
        return {FileKind::Xml, {}};
    if (!failure.isEmpty())
        return unreadable(failure);
    return {FileKind::Csv, {}};
}

} // namespace datasource
