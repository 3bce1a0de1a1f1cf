/*
 * Opens a ZIP file through libzip and hands out its parts as devices that inflate while being
 * read. ZipContainer::open first loads the library's functions into z(), which the rest of the
 * code here calls through, then opens the file and gives libzip readCallback as its source of
 * bytes. Reads thus go through the container's own FileBytes, whose failure text is preferred over
 * libzip's more general errors. After a successful open, part gives a ZipPart to stream from and
 * readSmall gives the bytes at once.
 */
#include "datasource/zipcontainer.h"

#include "platform/modulefile.h"
#include "platform/systemlibrary.h"

#include <zip.h>

namespace datasource::detail {
namespace {

// libzip, and the crypto library it needs, are loaded when the first spreadsheet is opened: a
// merge of XML or CSV data would otherwise spend half its start-up relocating them.
#define SAMFLYT_ZIP_FUNCTIONS(X)                                                                   \
    X(zip_discard)                                                                                 \
    X(zip_error_code_zip)                                                                          \
    X(zip_error_fini)                                                                              \
    X(zip_error_init)                                                                              \
    X(zip_fclose)                                                                                  \
    X(zip_fopen)                                                                                   \
    X(zip_fread)                                                                                   \
    X(zip_get_error)                                                                               \
    X(zip_name_locate)                                                                             \
    X(zip_open_from_source)                                                                        \
    X(zip_source_free)                                                                             \
    X(zip_source_function_create)                                                                  \
    X(zip_source_make_command_bitmap)                                                              \
    X(zip_source_seek_compute_offset)                                                              \
    X(zip_stat_init)

// One pointer per function in the list, with its type taken from zip.h. The :: is needed because
// each field has the same name as the function it stands for.
struct ZipFunctions {
#define SAMFLYT_ZIP_FIELD(name) decltype(&::name) name = nullptr;
    SAMFLYT_ZIP_FUNCTIONS(SAMFLYT_ZIP_FIELD)
#undef SAMFLYT_ZIP_FIELD
    QString failure; // why they are missing, empty when all were found
};

ZipFunctions loadZipFunctions() {
    ZipFunctions f;
    const platform::Result<void*> library = platform::LoadSystemLibrary(SAMFLYT_LIBZIP_SONAME);
    if (!library) {
        f.failure = library.failure().path;
        return f;
    }
// The first missing name is kept as the failure while the rest are still looked up. A new function
// must be added to the list above to be usable through z().
#define SAMFLYT_ZIP_LOAD(name)                                                                     \
    f.name = reinterpret_cast<decltype(&::name)>(platform::ModuleFile::symbol(*library, #name));   \
    if (!f.name && f.failure.isEmpty())                                                            \
        f.failure = QStringLiteral(SAMFLYT_LIBZIP_SONAME " mangler " #name);
    SAMFLYT_ZIP_FUNCTIONS(SAMFLYT_ZIP_LOAD)
#undef SAMFLYT_ZIP_LOAD
    return f;
}

// The functions, once ZipContainer::open has loaded them all (loadOnce).
ZipFunctions& z() {
    static ZipFunctions loaded;
    return loaded;
}

// Loads the functions unless an earlier container did: why they are missing, or nothing. A load
// that failed is tried again by the next container.
QString loadOnce() {
    ZipFunctions& f = z();
    // zip_stat_init is last in the list, so a null there means nothing has been loaded yet; the
    // failure text catches a load where just some names were found.
    if (!f.zip_stat_init || !f.failure.isEmpty())
        f = loadZipFunctions();
    return f.failure;
}

// The state is the container itself, which holds the read position because readAt takes an offset.
// A return of -1 makes libzip ask for the reason with ZIP_SOURCE_ERROR.
zip_int64_t readCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* container = static_cast<ZipContainer*>(state);
    FileBytes& file = container->file();
    switch (command) {
    case ZIP_SOURCE_OPEN:
        container->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = file.readAt(container->position, static_cast<char*>(data), qint64(length));
        if (n < 0)
            return -1;
        container->position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        z().zip_stat_init(st);
        st->size = zip_uint64_t(file.size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: {
        auto* codes = static_cast<int*>(data);
        // A fixed code is enough: the real reason stays in the file's failure text, which open,
        // part and readSmall look at first.
        codes[0] = ZIP_ER_READ;
        codes[1] = EIO;
        return 2 * sizeof(int);
    }
    // Nothing to free, as the container owns the file.
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SEEK: {
        zip_error_t error;
        z().zip_error_init(&error);
        // Works out the target from the start, the current position or the end, and refuses one
        // outside the file. In a file of 1000 bytes, 22 before the end gives 978.
        const zip_int64_t at = z().zip_source_seek_compute_offset(
            zip_uint64_t(container->position), zip_uint64_t(file.size()), data, length, &error);
        z().zip_error_fini(&error);
        if (at < 0)
            return -1;
        container->position = at;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return container->position;
    case ZIP_SOURCE_SUPPORTS:
        // Without any write commands in the list, libzip treats the source as read-only. The -1
        // ends the list.
        return z().zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        return -1;
    }
}

} // namespace

ZipPart::ZipPart(zip_file* file) : file_(file) {
    // QIODevice refuses reads until it is open, so the part is made ready for the parser here.
    QIODevice::open(QIODevice::ReadOnly);
}

ZipPart::~ZipPart() {
    z().zip_fclose(file_);
}

qint64 ZipPart::readData(char* data, qint64 maxSize) {
    // Both states are final: once either is set, further reads fail without calling libzip again.
    if (overran_ || failed_)
        return -1;
    if (sinceMark_ >= kMaxRun) {
        overran_ = true;
        return -1;
    }
    // The request is cut to what is left of the run, so sinceMark_ can reach kMaxRun but not pass
    // it; the next read without a mark in between is then the overrun.
    const zip_int64_t n =
        z().zip_fread(file_, data, zip_uint64_t(qMin(maxSize, kMaxRun - sinceMark_)));
    if (n < 0) {
        failed_ = true;
        return -1;
    }
    sinceMark_ += n;
    return n;
}

ZipContainer::ZipContainer() = default;

ZipContainer::~ZipContainer() {
    // Closes the archive without writing anything. It is null when open failed, perhaps because
    // the functions were never loaded, so the test must come before z() is used.
    if (archive_)
        z().zip_discard(archive_);
}

bool ZipContainer::open(const QString& name) {
    // Must come first: every call through z() below needs the pointers.
    if (const QString missing = loadOnce(); !missing.isEmpty()) {
        failure_ = name +
                   QStringLiteral(" er et regneark, men biblioteket som leser det kan ikke "
                                  "lastes: ") +
                   missing;
        return false;
    }
    if (!file_.open(name)) {
        failure_ = file_.failure();
        return false;
    }
    zip_error_t error;
    z().zip_error_init(&error);
    // libzip keeps this pointer for the life of the archive, so the container must stay at the
    // same address while it is open.
    zip_source_t* source = z().zip_source_function_create(readCallback, this, &error);
    if (source)
        archive_ = z().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_) {
        // An opened archive takes over the source; after a failed opening it is still ours to
        // free.
        if (source)
            z().zip_source_free(source);
        failure_ = !file_.failure().isEmpty()
                       ? file_.failure()
                       : name + QStringLiteral(" er en skadet eller avkuttet ZIP-fil og kan ikke "
                                               "leses som regneark.");
    }
    z().zip_error_fini(&error);
    return archive_ != nullptr;
}

bool ZipContainer::has(const char* part) const {
    // Flag 0 asks for an exact match of the whole name, case included. The archive must be open.
    return z().zip_name_locate(archive_, part, 0) >= 0;
}

std::unique_ptr<ZipPart> ZipContainer::part(const char* partName) {
    zip_file_t* file = z().zip_fopen(archive_, partName, 0);
    if (!file) {
        const int code = z().zip_error_code_zip(z().zip_get_error(archive_));
        // A failed read of the file also shows up as a libzip error, so it is tested before the
        // codes. Encryption gets its own message because the user can do something about it.
        if (!file_.failure().isEmpty())
            failure_ = file_.failure();
        else if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD ||
                 code == ZIP_ER_ENCRNOTSUPP)
            failure_ = name() + QStringLiteral(" er kryptert (beskyttet med passord). Lagre "
                                               "regnearket uten passord og prøv igjen.");
        else
            failure_ = name() + QStringLiteral(" er et skadet regneark: ") +
                       QString::fromLatin1(partName) + QStringLiteral(" kan ikke leses.");
        return nullptr;
    }
    return std::make_unique<ZipPart>(file);
}

bool ZipContainer::readSmall(const char* partName, QByteArray& bytes, qint64 max) {
    std::unique_ptr<ZipPart> stream = part(partName);
    if (!stream)
        return false;
    // Reads at most max bytes; a longer part is cut there and still counts as a success.
    bytes = stream->read(max);
    // Checked after the read, since read may return the bytes that came before the damage.
    if (!stream->failedToInflate())
        return true;
    failure_ = !file_.failure().isEmpty()
                   ? file_.failure()
                   : name() + QStringLiteral(" er et skadet regneark: ") +
                         QString::fromLatin1(partName) + QStringLiteral(" kan ikke pakkes ut.");
    return false;
}

} // namespace datasource::detail
