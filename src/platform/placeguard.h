#pragma once

#include "platform/fileio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace platform {

// Whether a name leads to one of a fixed set of files, as SamePlace against each of them says,
// for many names in a row: what the set is, and the real path of the folder the names were last
// in, are looked up once rather than for every name. A name that is a link is looked up whole.
// Every name is resolved as the kernel resolves it, so that no spelling of a protected file (a
// hard link, a link, "lnk/.." through a link to another folder) gets past it.
class PlaceGuard {
public:
    explicit PlaceGuard(const QStringList& files);
    // One more file, which the caller holds open: known by what its open found, not looked up.
    void addOpen(const QString& name, FileIdentity identity);
    bool clashes(const QString& name) const;

private:
    struct Known {
        QString name;
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        QByteArray place;
    };
    std::vector<Known> known_;
    mutable QByteArray folder_;     // the last folder looked up
    mutable QByteArray realFolder_; // its real path, empty for "/"
    mutable bool folderKnown_ = false;
};

} // namespace platform
