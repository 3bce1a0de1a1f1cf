#pragma once

#include "datasource/table.h"

#include <QString>

#include <memory>

namespace datasource::detail {

// Delimited text as spreadsheets save it and people write it: UTF-8 with or without a byte-order
// mark, UTF-16 with one, else Windows-1252; the separator given, or found from the heading line
// among ';', ',', tab and '|'; quotes as RFC 4180 has them; LF, CR LF and CR line ends.
std::unique_ptr<RowReader> OpenCsv(const QString& fileName, char separator, QString& failure);

// The separator the heading line at the start of text uses: the one of ';', ',', tab and '|' it
// holds most often outside quotes, ';' when it holds none.
char FindSeparator(QByteArrayView text);

} // namespace datasource::detail
