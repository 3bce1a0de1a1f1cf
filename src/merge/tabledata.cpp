/*
 * Tells what kind of data file is given and steps through the objects of a table. A run over every
 * object calls openCounting(), next() to the end, then again() and next() once more. During the
 * first reading next() also feeds the spool, from which again() can replay the objects without the
 * file.
 */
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
    // Called XML so that the XML reader meets the same error and reports it.
    if (kind.unreadable)
        return {datasource::FileKind::Xml, {}, false};
    return kind;
}

StepResult TableData::open(const QString& fletteData, datasource::FileKind kind,
                           const DataOptions& options, bool silent) {
    // A spool left from an earlier counting would make next() record this reading too.
    spool_.reset();
    fletteData_ = fletteData;
    kind_ = kind;
    options_ = options;
    return openSource(silent);
}

StepResult TableData::openCounting(const QString& fletteData, datasource::FileKind kind,
                                   const DataOptions& options, const QString& folder) {
    StepResult opened = open(fletteData, kind, options);
    // Made only once the file is open; from here on next() keeps what it reads.
    if (opened)
        spool_ = std::make_unique<datasource::ObjectSpool>(folder);
    return opened;
}

StepResult TableData::again() {
    // The spool is given away here, so next() no longer records, whichever source the second
    // reading uses. A null result means there is nothing to replay, and the file is opened again.
    std::unique_ptr<datasource::DataSource> kept =
        datasource::ObjectSpool::replay(std::move(spool_), fletteData_);
    if (!kept)
        return openSource(true);
    source_ = std::move(kept);
    return {};
}

StepResult TableData::openSource(bool silent) {
    datasource::TableOptions table;
    table.objectName = options_.objectName;
    table.sheet = options_.sheet;
    if (!options_.separator.isEmpty()) {
        const QString& s = options_.separator;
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
    source_ = datasource::OpenTable(fletteData_, kind_, table);
    // source_ is kept on failure, as failure() takes its message from it.
    if (source_->failed())
        return failure();
    return {};
}

bool TableData::next() {
    const bool more = source_->nextObject();
    if (spool_) {
        if (more)
            spool_->keep(*source_);
        else
            spool_->end(*source_);
    }
    return more;
}

void TableData::close() {
    source_.reset();
    spool_.reset();
}

RunFailure TableData::failure() const {
    return RunFailure::stopped(source_->failure());
}

} // namespace merge
