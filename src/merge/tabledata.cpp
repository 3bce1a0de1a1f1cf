#include "tabledata.h"

#include "xmlreader/linebytes.h"
#include "xmlreader/linereader.h"

namespace merge {

datasource::KindFound DataKind(const QString& fletteData) {
    // The reader's own cleaning decides, with the encoding it has in force, as it would decide
    // the line when it read the file.
    const bool fixLetters = xmlreader::XmlEncoding() == QLatin1String("UTF-8");
    const datasource::KindFound kind =
        datasource::FindKind(fletteData, [fixLetters](const QByteArray& line) {
            QByteArray cleaned = line;
            xmlreader::detail::CleanLineInPlace(cleaned, fixLetters);
            return cleaned.contains("<?xml ");
        });
    if (kind.unreadable)
        return {datasource::FileKind::Xml, {}, false};
    return kind;
}

StepResult TableData::open(const QString& fletteData, datasource::FileKind kind,
                           const DataOptions& options, bool silent) {
    datasource::TableOptions table;
    table.objectName = options.objectName;
    table.sheet = options.sheet;
    if (!options.separator.isEmpty()) {
        const QString& s = options.separator;
        if (s == QLatin1String("tab"))
            table.separator = '\t';
        else if (s.size() == 1 && s.at(0).unicode() > 0 && s.at(0).unicode() < 0x80 &&
                 s.at(0) != u'"' && s.at(0) != u'\r' && s.at(0) != u'\n')
            table.separator = char(s.at(0).unicode());
        else
            return RunFailure::stopped(
                QStringLiteral("--skilletegn må være ett tegn (for eksempel ; eller |) eller "
                               "ordet tab, ikke «") +
                s + QStringLiteral("». Ingenting er skrevet."));
    }
    if (silent)
        table.warning = [](const QString&) {};
    source_ = datasource::OpenTable(fletteData, kind, table);
    if (source_->failed())
        return failure();
    return {};
}

bool TableData::next() {
    return source_->nextObject();
}

RunFailure TableData::failure() const {
    return RunFailure::stopped(source_->failure());
}

} // namespace merge
