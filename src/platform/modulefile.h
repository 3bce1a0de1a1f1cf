#pragma once

#include "samflyt/core_export.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A library the program loads itself, checked before the system's loader sees it. The loader maps
// a file's segments without asking whether the file holds them: a cut file dies with SIGBUS at the
// first touch, changed bytes crash wherever they land, and a FIFO in its place waits for ever. So
// the file is opened without waiting, read with plain reads, its headers are checked against its
// size, and what the loader would read is summed up in a digest the caller compares with the one
// recorded when the program was built.
namespace platform {

enum class ModuleFault {
    None,
    Unreadable, // could not be opened or read; err says why
    NotAFile,   // a folder, a FIFO, a device
    NotElf,     // not a library for this system
    Incomplete, // headers or segments lie beyond its end
};

struct ModuleDigest {
    ModuleFault fault = ModuleFault::None;
    int err = 0;
    QByteArray sha256; // set when fault is None
};

// read(offset, length): the bytes there; fewer only at a read error.
using ReadAt = std::function<QByteArray(quint64 offset, qsizetype length)>;

// The digest of what the loader reads of a library of fileSize bytes: SHA-256 over its file
// header, its program headers and the bytes of every loadable segment, with the header's three
// fields about sections read as 0. The loader never reads sections, and stripping (symbols, debug
// information, notes the loader ignores) changes nothing else, so a stripped copy of a module has
// the digest of the module it was made from. Every header and segment must lie inside the file,
// and so must the section headers where the header says they are (a cut file loses them first).
ModuleDigest LoadableDigest(quint64 fileSize, const ReadAt& read);

class ModuleFile {
public:
    // Opens path without waiting for a writer, and keeps it open only when it is a regular file.
    SAMFLYT_CORE_EXPORT static ModuleFile open(const QString& path);

    ModuleFile() = default;
    SAMFLYT_CORE_EXPORT ~ModuleFile();
    ModuleFile(ModuleFile&& other) noexcept;
    ModuleFile& operator=(ModuleFile&& other) noexcept;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    ModuleFault fault() const { return fault_; }
    int error() const { return err_; }

    // Reads the open file with plain reads, never by mapping it.
    SAMFLYT_CORE_EXPORT ModuleDigest digest() const;

    // Hands the very file that was checked, by its descriptor, to the system's loader: a file put
    // in its place since is never loaded. The module stays loaded, and the descriptor open (the
    // loader knows the module by it), until the process ends. Null, with the loader's reason in
    // *error, when it could not be loaded.
    SAMFLYT_CORE_EXPORT void* load(QString* error);
    SAMFLYT_CORE_EXPORT static void* symbol(void* module, const char* name);

private:
    int fd_ = -1;
    quint64 size_ = 0;
    ModuleFault fault_ = ModuleFault::Unreadable;
    int err_ = 0;
};

} // namespace platform
