#pragma once

#include "datasource/datasource.h"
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
    // Warnings go to the program log unless `silent` (a first reading that only counts).
    StepResult open(const QString& fletteData, datasource::FileKind kind,
                    const DataOptions& options, bool silent = false);
    // Steps to the next object; false at the end or on a failure (failure() then says why).
    bool next();
    bool failed() const { return source_ && source_->failed(); }
    RunFailure failure() const;
    const datasource::DataSource& source() const { return *source_; }
    void close() { source_.reset(); }

private:
    std::unique_ptr<datasource::DataSource> source_;
};

} // namespace merge
