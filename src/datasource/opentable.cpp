/*
 * Opens a CSV, ODS or XLSX file as a data source, choosing the row reader by the given kind and
 * not by looking at the file. The steps share one failure text, and a reader left null is the sign
 * that opening went wrong. A reader is wrapped in a TableSource; without one the caller gets a
 * source that has already failed, so the result is never a null pointer.
 */
#include "datasource/csvreader.h"
#include "datasource/datasource.h"
#include "datasource/sheetreaders.h"
#include "datasource/table.h"

#include "textfiles/programlog.h"

namespace datasource {

namespace {

// An encrypted OpenDocument file names its encryption in the manifest; its parts are no XML.
bool encrypted(detail::ZipContainer& zip, QString& failure) {
    QByteArray manifest;
    if (!zip.has("META-INF/manifest.xml"))
        return false;
    if (!zip.readSmall("META-INF/manifest.xml", manifest, 4 * 1024 * 1024)) {
        // False alone does not mean unencrypted: with failure set, the manifest could not be read,
        // and the caller must test both before it opens the sheet.
        failure = zip.failure();
        return false;
    }
    return manifest.contains("encryption-data");
}

} // namespace

std::unique_ptr<DataSource> OpenTable(const QString& fileName, FileKind kind,
                                      const TableOptions& given) {
    TableOptions options = given;
    // Filled in before a reader is opened, since OpenXlsx takes this sink and the TableSource gets
    // the same options.
    if (!options.warning)
        options.warning = [](const QString& text) {
            textfiles::LogMessage(QStringLiteral("ADVARSEL: ") + text);
        };
    QString failure;
    std::unique_ptr<detail::RowReader> reader;
    if (kind == FileKind::Csv) {
        reader = detail::OpenCsv(fileName, options.separator, failure);
    } else if (kind == FileKind::Ods || kind == FileKind::Xlsx) {
        auto zip = std::make_unique<detail::ZipContainer>();
        if (!zip->open(fileName)) {
            failure = zip->failure();
        } else if (kind == FileKind::Ods) {
            if (encrypted(*zip, failure))
                failure = fileName + QStringLiteral(" er kryptert (beskyttet med passord). Lagre "
                                                    "regnearket uten passord og prøv igjen.");
            else if (failure.isEmpty())
                reader = detail::OpenOds(std::move(zip), options.sheet, failure);
        } else {
            reader = detail::OpenXlsx(std::move(zip), options.sheet, options.warning, failure);
        }
    } else {
        failure = fileName + QStringLiteral(" kan ikke leses som tabell.");
    }
    if (!reader)
        return detail::TableSource::failedSource(fileName, failure);
    return std::make_unique<detail::TableSource>(fileName, std::move(reader), options);
}

} // namespace datasource
