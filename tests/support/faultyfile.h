#pragma once

#include "platform/fileio.h"

#include <QString>

#include <cerrno>
#include <memory>

// Makes the reads or writes of one file fail the way a bad or a full disk would, or come in small
// pieces as from a pipe or a network share, for as long as the object lives; every other file is
// untouched. The file is known by the path it is opened by;
// a file written whole through an unnamed file in its folder counts too.
class FaultyFile {
public:
    struct Faults {
        qsizetype readFailsAfter = -1;  // bytes read before a read fails; -1: reads never fail
        qsizetype writeFailsAfter = -1; // bytes written before a write fails; -1: never
        int error = EIO;                // what the failing call reports
        bool shortWrites = false;       // each write takes at most one byte
        qsizetype readChunk = 0;        // each read gives at most this many bytes; 0: no limit
    };

    FaultyFile(const QString& path, const Faults& faults);

    qsizetype bytesWritten() const;

    struct State; // shared with the calls that stand in for the system's

private:
    std::shared_ptr<State> state_;
    platform::Seam<platform::FileCalls>::Scoped scoped_;
};
