// Any bytes as delimited text: the reader and the object rules must take them without a crash,
// a hang or a read out of bounds, and give objects within their limits.
#include "datasource/csvreader.h"
#include "datasource/datasource.h"
#include "scratch.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {
QString& dataFile() {
    static QString name;
    return name;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dataFile() = StartInScratchFolder(QStringLiteral("data.csv"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    QFile file(dataFile());
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char*>(bytes), qint64(size));
    file.close();
    datasource::detail::FindSeparator(
        QByteArrayView(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    datasource::TableOptions options;
    options.warning = [](const QString&) {};
    // The first byte, when it is one of them, is given as the separator.
    if (size > 0 && (bytes[0] == ';' || bytes[0] == ',' || bytes[0] == '\t' || bytes[0] == '|'))
        options.separator = char(bytes[0]);
    auto source = datasource::OpenTable(dataFile(), datasource::FileKind::Csv, options);
    qsizetype variables = -1;
    while (source->nextObject()) {
        const auto& v = source->variables();
        if (v.size() > size_t(datasource::kMaxVariables) || v.empty())
            std::abort();
        // Every object has the variables of the heading row.
        if (variables >= 0 && qsizetype(v.size()) != variables)
            std::abort();
        variables = qsizetype(v.size());
    }
    return 0;
}
