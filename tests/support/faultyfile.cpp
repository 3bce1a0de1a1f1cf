#include "faultyfile.h"

#include "platform/names.h"

#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <set>

struct FaultyFile::State {
    QByteArray path;
    QByteArray folder;
    Faults faults;
    platform::FileCalls real;
    std::set<int> fds;
    qsizetype read = 0;
    qsizetype written = 0;

    bool watched(int fd) const { return fds.count(fd) != 0; }
    // How much of a call of n bytes may go through; 0 means the call fails.
    size_t allowance(qsizetype limit, qsizetype done, size_t n) const {
        // A negative limit means no limit. With limit 10, done 8 and n 4, 2 bytes may pass; once
        // done is 10, none may.
        return limit < 0 ? n
                         : size_t(std::max<qsizetype>(
                               0, std::min<qsizetype>(qsizetype(n), limit - done)));
    }
};

namespace {

platform::FileCalls faulty(const std::shared_ptr<FaultyFile::State>& s) {
    platform::FileCalls calls = s->real;
    calls.open = [s](const char* path, int flags, mode_t mode) {
        const int fd = s->real.open(path, flags, mode);
        const QByteArrayView name(path);
#ifdef O_TMPFILE
        // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; otherwise merely
        // opening the folder would match.
        const bool unnamedBeside = (flags & O_TMPFILE) == O_TMPFILE && name == s->folder;
#else
        const bool unnamedBeside = false;
#endif
        if (fd >= 0 && (name == s->path || unnamedBeside))
            s->fds.insert(fd);
        return fd;
    };
    calls.close = [s](int fd) {
        // Forgotten before closing, because the system may reuse the number at once for an
        // unrelated file.
        s->fds.erase(fd);
        return s->real.close(fd);
    };
    calls.read = [s](int fd, void* buffer, size_t n) -> ssize_t {
        if (!s->watched(fd))
            return s->real.read(fd, buffer, n);
        size_t allowed = s->allowance(s->faults.readFailsAfter, s->read, n);
        // A request for zero bytes is no failure and still reaches the real call.
        if (allowed == 0 && n > 0) {
            errno = s->faults.error;
            return -1;
        }
        if (s->faults.readChunk > 0)
            allowed = std::min(allowed, size_t(s->faults.readChunk));
        const ssize_t got = s->real.read(fd, buffer, allowed);
        s->read += std::max<ssize_t>(got, 0);
        return got;
    };
    calls.write = [s](int fd, const void* data, size_t n) -> ssize_t {
        if (!s->watched(fd))
            return s->real.write(fd, data, n);
        size_t allowed = s->allowance(s->faults.writeFailsAfter, s->written, n);
        if (allowed == 0 && n > 0) {
            errno = s->faults.error;
            return -1;
        }
        if (s->faults.shortWrites)
            allowed = std::min<size_t>(allowed, 1);
        const ssize_t put = s->real.write(fd, data, allowed);
        s->written += std::max<ssize_t>(put, 0);
        return put;
    };
    return calls;
}

std::shared_ptr<FaultyFile::State> makeState(const QString& path,
                                             const FaultyFile::Faults& faults) {
    auto state = std::make_shared<FaultyFile::State>();
    state->path = platform::EncodeName(path);
    state->folder = platform::EncodeName(QFileInfo(path).path());
    state->faults = faults;
    state->real = platform::FileSystem().get();
    return state;
}

} // namespace

FaultyFile::FaultyFile(const QString& path, const Faults& faults)
    : state_(makeState(path, faults)), scoped_(platform::FileSystem().replace(faulty(state_))) {}

qsizetype FaultyFile::bytesWritten() const {
    return state_->written;
}
