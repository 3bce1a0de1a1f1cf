#pragma once

#include "datasource/datasource.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The objects of a source as one reading gave them, kept in an unnamed scratch file, so that a
// second reading of the same objects costs no second parsing of the file: a run over every object
// counts them before it merges them, and a spreadsheet's parts are slow to read. Whatever fails
// on the way (no such file can be made where the results go, a full disk), the spool gives up
// without a word and the caller reads the file again.
namespace datasource {

class ObjectSpool {
public:
    // The scratch file in folder; where none can be made, a spool that has given up.
    explicit ObjectSpool(const QString& folder);
    ~ObjectSpool();
    ObjectSpool(const ObjectSpool&) = delete;
    ObjectSpool& operator=(const ObjectSpool&) = delete;

    // Keeps the source's current object.
    void keep(const DataSource& source);
    // The reading has ended as the source says: at its end, or failed with its failure.
    void end(const DataSource& source);
    // The objects kept, read again from the first and ending as the reading ended; null when the
    // spool gave up. `shownName` is the data file as a failed read names it.
    static std::unique_ptr<DataSource> replay(std::unique_ptr<ObjectSpool> spool,
                                              const QString& shownName);

private:
    friend class SpoolReplay;
    void giveUp();
    bool flush();

    int fd_ = -1;
    QByteArray buffer_; // not yet written
    bool ended_ = false;
    QString objectName_;
    std::vector<QByteArray> tags_; // every object's, from the first
    qint64 objects_ = 0;
    QString failure_; // the reading's, when it failed
};

} // namespace datasource
