#pragma once

#include "datasource/datasource.h"
#include "datasource/spool.h"
#include "merge/runfailure.h"
#include "merge/switches.h"

#include <QString>

#include <memory>

// A data file that is no XML data file: a delimited text file or a spreadsheet, read through the
// data-source readers. The XML data file keeps the reader it always had.
namespace merge {

// What the data file holds, read from its content as the XML reader would read its lines. A
// file that cannot be opened or read is left to the XML reader, which reports it as it always
// has.
datasource::KindFound DataKind(const QString& fletteData);

// The first object, or every object one after another, of a delimited text file or spreadsheet.
class TableData {
public:
    // Opens the file; a bad switch value or a file that cannot be read is a failure of the run.
    // Warnings go to the program log unless `silent`.
    StepResult open(const QString& fletteData, datasource::FileKind kind,
                    const DataOptions& options, bool silent = false);
    // Opens it for the first of the two readings of a run over every object, the one that counts
    // them and gives the warnings: the objects read are kept in a scratch file in `folder` where
    // one can be made, so that again() need not read the file a second time.
    StepResult openCounting(const QString& fletteData, datasource::FileKind kind,
                            const DataOptions& options, const QString& folder);
    // The same objects once more from the first, after the counting reading: those kept, or the
    // file read again, silently, as its warnings have been given.
    StepResult again();
    // Steps to the next object; false at the end or on a failure (failure() then says why).
    bool next();
    bool failed() const { return source_ && source_->failed(); }
    RunFailure failure() const;
    const datasource::DataSource& source() const { return *source_; }
    void close();

private:
    StepResult openSource(bool silent);

    QString fletteData_;
    datasource::FileKind kind_ = datasource::FileKind::Csv;
    DataOptions options_;
    std::unique_ptr<datasource::DataSource> source_;
    std::unique_ptr<datasource::ObjectSpool> spool_; // while counting, or null
};

} // namespace merge
