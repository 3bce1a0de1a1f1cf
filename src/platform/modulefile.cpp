#include "modulefile.h"

#include "platform/fileio.h"
#include "platform/names.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeData = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
constexpr quint64 kChunk = 1 << 20;

// Where the file header speaks of sections. The loader never reads them, and stripping rewrites
// them.
struct Field {
    size_t at;
    size_t size;
};
constexpr Field kSectionFields[] = {
    {offsetof(Ehdr, e_shoff), sizeof(Ehdr::e_shoff)},
    {offsetof(Ehdr, e_shentsize), sizeof(Ehdr::e_shentsize)},
    {offsetof(Ehdr, e_shnum), sizeof(Ehdr::e_shnum)},
    {offsetof(Ehdr, e_shstrndx), sizeof(Ehdr::e_shstrndx)},
};

// Bytes read from offset `at` of the file, with the section fields of the header read as 0.
void maskSectionFields(QByteArray& bytes, quint64 at) {
    for (const Field& field : kSectionFields) {
        for (quint64 i = field.at; i < field.at + field.size; ++i) {
            if (i >= at && i - at < quint64(bytes.size()))
                bytes[qsizetype(i - at)] = 0;
        }
    }
}

// Whether [offset, offset + length) lies inside a file of size bytes; no sum can wrap.
bool fits(quint64 offset, quint64 length, quint64 size) {
    return offset <= size && length <= size - offset;
}

bool addRange(QCryptographicHash& hash, const ReadAt& read, quint64 offset, quint64 length) {
    while (length > 0) {
        const quint64 n = std::min(length, kChunk);
        QByteArray bytes = read(offset, qsizetype(n));
        if (quint64(bytes.size()) != n)
            return false;
        maskSectionFields(bytes, offset);
        hash.addData(bytes);
        offset += n;
        length -= n;
    }
    return true;
}

ModuleDigest failed(ModuleFault fault, int err = 0) {
    return {fault, err, {}};
}

const FileCalls& sys() {
    return FileSystem().get();
}

bool nativeLibrary(const Ehdr& header) {
    const unsigned char* id = header.e_ident;
    return id[EI_CLASS] == kNativeClass && id[EI_DATA] == kNativeData &&
           id[EI_VERSION] == EV_CURRENT && header.e_type == ET_DYN &&
           header.e_ehsize == sizeof(Ehdr) && header.e_phentsize == sizeof(Phdr) &&
           header.e_phnum > 0 && header.e_phnum != PN_XNUM;
}

} // namespace

ModuleDigest LoadableDigest(quint64 fileSize, const ReadAt& read) {
    const quint64 headSize = std::min<quint64>(fileSize, sizeof(Ehdr));
    const QByteArray head = read(0, qsizetype(headSize));
    if (quint64(head.size()) != headSize)
        return failed(ModuleFault::Unreadable, EIO);
    if (!head.startsWith(QByteArrayView(ELFMAG, SELFMAG)))
        return failed(ModuleFault::NotElf);
    if (headSize < sizeof(Ehdr))
        return failed(ModuleFault::Incomplete);
    Ehdr header;
    std::memcpy(&header, head.constData(), sizeof header);
    if (!nativeLibrary(header))
        return failed(ModuleFault::NotElf);

    // Not read by the loader, but a cut file loses them first: where they lie, they must be whole.
    // (With 0 sections counted, the real count is in the first one.)
    const quint64 sections = header.e_shnum != 0 ? header.e_shnum : 1;
    if (header.e_shoff != 0 && !fits(header.e_shoff, sections * sizeof(ElfW(Shdr)), fileSize))
        return failed(ModuleFault::Incomplete);

    const quint64 tableSize = quint64(header.e_phnum) * sizeof(Phdr);
    if (!fits(header.e_phoff, tableSize, fileSize))
        return failed(ModuleFault::Incomplete);
    const QByteArray table = read(header.e_phoff, qsizetype(tableSize));
    if (quint64(table.size()) != tableSize)
        return failed(ModuleFault::Unreadable, EIO);
    std::vector<Phdr> segments(header.e_phnum);
    std::memcpy(segments.data(), table.constData(), size_t(tableSize));
    bool loadable = false;
    for (const Phdr& segment : segments) {
        if (!fits(segment.p_offset, segment.p_filesz, fileSize))
            return failed(ModuleFault::Incomplete);
        if (segment.p_type == PT_LOAD) {
            if (segment.p_filesz > segment.p_memsz)
                return failed(ModuleFault::NotElf);
            loadable = true;
        }
    }
    if (!loadable)
        return failed(ModuleFault::NotElf);

    // Everything else the loader reads (dynamic section, notes, relocations) lies inside the
    // loadable segments.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray masked = head;
    maskSectionFields(masked, 0);
    hash.addData(masked);
    hash.addData(table);
    for (const Phdr& segment : segments) {
        if (segment.p_type == PT_LOAD && !addRange(hash, read, segment.p_offset, segment.p_filesz))
            return failed(ModuleFault::Unreadable, EIO);
    }
    return {ModuleFault::None, 0, hash.result()};
}

ModuleFile ModuleFile::open(const QString& path) {
    ModuleFile file;
    // Without waiting: a FIFO opened for reading would wait for a writer for ever.
    const int fd =
        sys().open(EncodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        file.err_ = errno;
        return file;
    }
    struct stat info;
    if (sys().fstat(fd, &info) != 0) {
        file.err_ = errno;
        sys().close(fd);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.fault_ = ModuleFault::NotAFile;
        sys().close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = quint64(info.st_size);
    file.fault_ = ModuleFault::None;
    return file;
}

ModuleFile::~ModuleFile() {
    if (fd_ >= 0)
        sys().close(fd_);
}

ModuleFile::ModuleFile(ModuleFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), fault_(other.fault_),
      err_(other.err_) {}

ModuleFile& ModuleFile::operator=(ModuleFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            sys().close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        fault_ = other.fault_;
        err_ = other.err_;
    }
    return *this;
}

ModuleDigest ModuleFile::digest() const {
    if (fd_ < 0)
        return failed(fault_, err_);
    int readError = 0;
    const auto read = [this, &readError](quint64 offset, qsizetype length) {
        QByteArray bytes(length, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < length) {
            const ssize_t n = sys().pread(fd_, bytes.data() + got, size_t(length - got),
                                          off_t(offset + quint64(got)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Shorter than fstat said: cut while it was being read.
                readError = n < 0 ? errno : 0;
                break;
            }
            got += n;
        }
        bytes.truncate(got);
        return bytes;
    };
    ModuleDigest digest = LoadableDigest(size_, read);
    if (digest.fault == ModuleFault::Unreadable && readError == 0)
        digest.fault = ModuleFault::Incomplete;
    else if (digest.fault == ModuleFault::Unreadable)
        digest.err = readError;
    return digest;
}

void* ModuleFile::load(QString* error) {
    if (fd_ < 0) {
        *error = QString::fromLocal8Bit(std::strerror(EBADF));
        return nullptr;
    }
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd_);
    void* module = sys().dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        const char* why = ::dlerror();
        *error = why ? QString::fromLocal8Bit(why) : QString();
        return nullptr;
    }
    // The loader knows the module by this name, and another file opened under the same number
    // would be taken for it: the descriptor stays open for good.
    fd_ = -1;
    return module;
}

void* ModuleFile::symbol(void* module, const char* name) {
    return ::dlsym(module, name);
}

} // namespace platform
