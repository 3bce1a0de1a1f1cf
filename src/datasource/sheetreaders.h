#pragma once

#include "datasource/table.h"
#include "datasource/zipcontainer.h"

#include <QString>
#include <QXmlStreamReader>

#include <memory>

// The two spreadsheet formats, each streamed from its container part by part.
namespace datasource::detail {

// sheet: the name of the sheet to read, empty for the first. A sheet not there fails with a
// message naming those there are.
std::unique_ptr<RowReader> OpenXlsx(std::unique_ptr<ZipContainer> zip, const QString& sheet,
                                    const WarningSink& warn, QString& failure);
std::unique_ptr<RowReader> OpenOds(std::unique_ptr<ZipContainer> zip, const QString& sheet,
                                   QString& failure);

// Shared by both: the XML reading of a part, with its failures in words.
QString PartFailure(const ZipContainer& zip, const char* part, const QXmlStreamReader& xml,
                    const ZipPart& device);
QString NoSuchSheet(const QString& fileName, const QString& sheet, const QStringList& sheets);
QString CellTooLarge(const QString& fileName, qint64 row);

// Elements nest no deeper than this in any part a spreadsheet program writes.
inline constexpr int kMaxDepth = 64;

// The next token of a part, with depth kept and bounded by kMaxDepth, and the bytes read without
// progress bounded by the device; Invalid once the reading failed.
QXmlStreamReader::TokenType NextToken(QXmlStreamReader& xml, ZipPart& device, int& depth);

} // namespace datasource::detail
