/*
 * Reads a file through one descriptor that each object owns alone, either block by block in
 * sequence or at a given offset. Opening resets the state and notes the size, which serves only to
 * choose buffer sizes; the end is known when a read gives no bytes. Failures are kept as a
 * sentence for the user.
 */
#include "datasource/filebytes.h"

#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace datasource::detail {

FileBytes::~FileBytes() {
    close();
}

// The source is left with -1, so its destructor does not close the descriptor now owned here.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_),
      position_(other.position_), atEnd_(other.atEnd_), failure_(std::move(other.failure_)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    // Without this test, assigning an object to itself would close its own file.
    if (this != &other) {
        close();
        name_ = std::move(other.name_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        position_ = other.position_;
        atEnd_ = other.atEnd_;
        failure_ = std::move(other.failure_);
    }
    return *this;
}

void FileBytes::close() {
    if (fd_ >= 0)
        (void)platform::CloseFile(std::exchange(fd_, -1));
}

// The first failure stays until the next open; later ones do not replace it.
void FileBytes::failWith(int err) {
    if (failure_.isEmpty())
        failure_ = QStringLiteral("Feil under lesing av ") + name_ + QStringLiteral(": ") +
                   platform::ErrorText(err);
}

bool FileBytes::open(const QString& name) {
    close();
    name_ = name;
    failure_.clear();
    position_ = 0;
    atEnd_ = false;
    const platform::Result<int> opened = platform::OpenFile(name, platform::OpenMode::Read);
    if (!opened) {
        failure_ = QStringLiteral("Kan ikke åpne ") + name + QStringLiteral(": ") +
                   platform::ErrorText(opened.error());
        return false;
    }
    fd_ = *opened;
    struct stat info;
    if (platform::FileSystem().get().fstat(fd_, &info) != 0) {
        // Called before close, which may change errno.
        failWith(errno);
        close();
        return false;
    }
    size_ = info.st_size;
    return true;
}

// True with no bytes is possible: a file of exactly max bytes fills the first call, and only the
// next one meets the end. For a 100-byte file the buffer starts at 4096, one read gives 100 and
// the next gives 0.
bool FileBytes::read(QByteArray& bytes, qsizetype max) {
    // No more room than the file can fill (one byte more, to see its end): a small file must not
    // cost a block of the largest size. A file that grew since it was opened gets more room.
    const qsizetype left = size_ > position_ ? qsizetype(size_ - position_) : 0;
    bytes.resize(std::min(max, std::max<qsizetype>(left + 1, 4096)));
    qsizetype got = 0;
    while (got < max && !atEnd_) {
        if (got == bytes.size())
            bytes.resize(std::min(max, 2 * bytes.size()));
        const ssize_t n = platform::ReadSome(fd_, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            failWith(errno);
            bytes.clear();
            return false;
        }
        if (n == 0)
            atEnd_ = true;
        got += n;
    }
    position_ += got;
    bytes.truncate(got);
    return true;
}

// A count below size means the file ended first; -1 means failure.
qint64 FileBytes::readAt(qint64 offset, char* buffer, qint64 size) {
    if (platform::FileSystem().get().lseek(fd_, off_t(offset), SEEK_SET) < 0) {
        failWith(errno);
        return -1;
    }
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = platform::ReadSome(fd_, buffer + got, size - got);
        if (n < 0) {
            failWith(errno);
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    // The seek moved the descriptor, so the position used for sizing the next sequential block
    // follows it.
    position_ = offset + got;
    return got;
}

} // namespace datasource::detail
