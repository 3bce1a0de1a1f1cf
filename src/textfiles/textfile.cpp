#include "textfile.h"
#include "programlog.h"
#include "unitstate.h"

#include "platform/ansi.h"
#include "platform/messages.h"
#include "platform/oserror.h"
#include "platform/placeguard.h"

#include "platform/fileio.h"
#include "platform/names.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string.h>
#include <utility>

namespace textfiles {

namespace detail {
State& state() {
    static State s;
    return s;
}
} // namespace detail

namespace {

constexpr qsizetype kMaxNameLength = 259; // the platform's path limit the family was built for
constexpr char kCtrlZ = 0x1A;

detail::State& st() {
    return detail::state();
}

// Records the result; a failure counts as an error.
int settle(int result) {
    st().lastIOResult = result;
    if (result != IoOk)
        detail::countOne(st().errorCount);
    return result;
}

// Records the result only. Reading is none of the operations whose failures count, and a copy's
// failure is its caller's to report: the merge logs it as an error line, which counts it once.
int record(int result) {
    st().lastIOResult = result;
    return result;
}

} // namespace

struct HandleAccess {
    using Mode = TextFileHandle::Mode;

    static void reset(TextFileHandle& h) {
        h.mode_ = Mode::Closed;
        h.fd_ = -1;
        h.newFile_ = platform::NewFile();
        // A handle opened again and again, as for every result of a run, keeps its buffer; one
        // grown for a long line gives the memory back.
        if (h.buffer_.size() > kTextBufferSize)
            h.buffer_ = QByteArray();
        h.start_ = h.end_ = h.scanned_ = 0;
        h.bufferFilled_ = false;
        h.endOfData_ = false;
        h.readError_ = 0;
        h.lastErrno_ = 0;
        h.writeErrno_ = 0;
        h.identity_ = {};
    }

    // What was written stays, as after a close; a new version that a write failed on is dropped.
    static void release(TextFileHandle& h) {
        if (h.fd_ >= 0) {
            if (h.mode_ == Mode::Writing && h.end_ > 0)
                static_cast<void>(flush(h));
            static_cast<void>(closeFile(h));
        }
        reset(h);
    }

    // A temporary that is not whole never takes the file's place.
    static bool dropsNewVersion(const TextFileHandle& h) {
        return h.newFile_.isOpen() && !h.newFile_.inPlace();
    }

    // The one place where a failure below becomes the I/O result the family's programs know.
    static int ioResult(const TextFileHandle& h, const platform::Failure& failure) {
        return platform::WindowsErrorFromErrno(failure.error, h.name_);
    }

    // What failed, if anything: a write before it, or the close itself.
    static platform::Result<void> closeFile(TextFileHandle& h) {
        const platform::Failure written{h.writeErrno_, "write", h.name_};
        if (h.writeErrno_ != 0 && dropsNewVersion(h)) {
            h.newFile_.abandon();
            return written;
        }
        platform::Result<void> closed =
            h.newFile_.isOpen() ? h.newFile_.commit() : platform::CloseFile(h.fd_);
        if (h.writeErrno_ != 0)
            return written;
        return closed;
    }

    static int writeFailed(TextFileHandle& h, const platform::Result<void>& written) {
        const int err = written.error();
        h.lastErrno_ = err;
        if (h.writeErrno_ == 0)
            h.writeErrno_ = err;
        return ioResult(h, written.failure());
    }

    // The text and CR LF straight to the file, past the buffer.
    static int writeThrough(TextFileHandle& h, const char* data, qsizetype size) {
        platform::Result<void> written = platform::WriteAll(h.fd_, data, size);
        if (written)
            written = platform::WriteAll(h.fd_, "\r\n", 2);
        return written ? IoOk : writeFailed(h, written);
    }

    // Opens without showing anything; returns the I/O result. Without `how`, a new file.
    static int open(TextFileHandle& h, const QString& name, Mode mode,
                    std::optional<platform::OpenMode> how, const QStringList& inputs = {}) {
        release(h);
        h.name_ = name;
        if (name.isEmpty() || name.size() > kMaxNameLength)
            return IoPathNotFound;
        if (!inputs.isEmpty() && platform::PlaceGuard(inputs).clashes(name))
            return IoSharingViolation;
        // The read-only attribute holds for everybody, root included.
        if (mode == Mode::Writing && platform::FileExists(name) && platform::IsReadOnly(name))
            return IoAccessDenied;
        if (!how) {
            platform::Result<platform::NewFile> created =
                platform::NewFile::create(name, platform::NewFile::Kind::Stream);
            if (!created)
                return ioResult(h, created.failure());
            h.newFile_ = std::move(created).value();
            h.fd_ = h.newFile_.fd();
        } else {
            const platform::Result<int> opened = platform::OpenFile(name, *how, &h.identity_);
            if (!opened)
                return ioResult(h, opened.failure());
            h.fd_ = *opened;
        }
        h.mode_ = mode;
        if (h.buffer_.isEmpty())
            h.buffer_ = QByteArray(kFirstTextBufferSize, Qt::Uninitialized);
        return IoOk;
    }

    // The first buffer gives way to the full one once a file needs more.
    static void toFullSize(TextFileHandle& h) {
        if (h.buffer_.size() < kTextBufferSize)
            h.buffer_.resize(kTextBufferSize);
    }

    static int flush(TextFileHandle& h) {
        const platform::Result<void> written =
            platform::WriteAll(h.fd_, h.buffer_.constData(), h.end_);
        h.end_ = 0; // what failed to reach the disk is gone; never write it twice
        return written ? IoOk : writeFailed(h, written);
    }

    static int writeLine(TextFileHandle& h, QByteArrayView text) {
        if (h.mode_ != Mode::Writing)
            return IoFileNotOpenForOutput;
        return putLine(h, text.data(), text.size());
    }

    // *why gets the errno behind a failure, *kept whether a created file was left as it was.
    static int close(TextFileHandle& h, int* why = nullptr, bool* kept = nullptr) {
        if (h.mode_ == Mode::Closed) {
            reset(h);
            return IoFileNotOpen;
        }
        int result = h.mode_ == Mode::Writing ? flush(h) : IoOk;
        const bool drops = dropsNewVersion(h);
        const platform::Result<void> closed = closeFile(h);
        if (!closed && result == IoOk)
            result = ioResult(h, closed.failure());
        if (why)
            *why = closed.error();
        if (kept)
            *kept = !closed && drops;
        reset(h);
        return result;
    }

    // After a failure the caller reports: nothing more is written, a new version is dropped.
    static bool abandon(TextFileHandle& h) {
        if (h.mode_ == Mode::Closed) {
            reset(h);
            return false;
        }
        if (dropsNewVersion(h)) {
            h.newFile_.abandon();
            reset(h);
            return true;
        }
        static_cast<void>(close(h));
        return false;
    }

    // Reads more bytes after end_; false when nothing more will come.
    static bool fill(TextFileHandle& h) {
        if (h.endOfData_)
            return false;
        if (h.start_ > 0) {
            std::memmove(h.buffer_.data(), h.buffer_.constData() + h.start_,
                         size_t(h.end_ - h.start_));
            h.end_ -= h.start_;
            h.start_ = 0;
        }
        if (h.bufferFilled_ || h.end_ == h.buffer_.size())
            toFullSize(h);
        if (h.end_ == h.buffer_.size())
            h.buffer_.resize(h.buffer_.size() * 2);
        // A block at most, however much room a long line made: what is read beyond a line's end
        // stays under a block, so that handing the line over (takeLine) copies little.
        const qsizetype room = std::min(h.buffer_.size() - h.end_, kTextBufferSize);
        ssize_t n = platform::ReadSome(h.fd_, h.buffer_.data() + h.end_, room);
        h.bufferFilled_ = n == room;
        if (n < 0) {
            h.lastErrno_ = errno;
            h.readError_ = ioResult(h, {h.lastErrno_, "read", h.name_});
            h.endOfData_ = true;
            return false;
        }
        if (n == 0) {
            h.endOfData_ = true;
            return false;
        }
        const char* fresh = h.buffer_.constData() + h.end_;
        if (const void* z = std::memchr(fresh, kCtrlZ, size_t(n))) {
            n = static_cast<const char*>(z) - fresh;
            h.endOfData_ = true;
        }
        h.end_ += n;
        return n > 0;
    }

    static int rewind(TextFileHandle& h) {
        if (h.mode_ != Mode::Reading)
            return IoFileNotOpenForInput;
        if (platform::FileSystem().get().lseek(h.fd_, 0, SEEK_SET) != 0)
            return ioResult(h, {errno, "lseek", h.name_});
        h.start_ = h.end_ = h.scanned_ = 0;
        h.endOfData_ = false;
        h.readError_ = 0;
        return IoOk;
    }

    static bool atEnd(TextFileHandle& h) {
        if (h.mode_ != Mode::Reading)
            return true;
        while (h.start_ == h.end_) {
            if (!fill(h))
                return h.readError_ == 0; // a pending error is the next read's to report
        }
        return false;
    }

    static int readLine(TextFileHandle& h, QByteArrayView& line) {
        line = {};
        if (h.mode_ != Mode::Reading)
            return IoFileNotOpenForInput;
        for (;;) {
            char* begin = h.buffer_.data() + h.start_;
            const qsizetype avail = h.end_ - h.start_;
            const void* lf = std::memchr(begin + h.scanned_, '\n', size_t(avail - h.scanned_));
            if (lf) {
                const qsizetype len = static_cast<const char*>(lf) - begin;
                h.start_ += len + 1;
                h.scanned_ = 0;
                line = dropCarriageReturns(begin, len);
                return IoOk;
            }
            h.scanned_ = avail;
            if (!fill(h)) {
                if (h.readError_ != 0) {
                    const int err = h.readError_;
                    h.readError_ = 0;
                    return err;
                }
                begin = h.buffer_.data() + h.start_;
                const qsizetype len = h.end_ - h.start_;
                h.start_ = h.end_;
                h.scanned_ = 0;
                line = dropCarriageReturns(begin, len);
                return IoOk;
            }
        }
    }

    // The next line as a byte array of its own. A line that made the buffer grow fills it from
    // its front: the buffer itself becomes the line and the few bytes after it move to a fresh
    // buffer of the usual size, so that a line of any length is held once, not twice.
    static int takeLine(TextFileHandle& h, QByteArray& line) {
        QByteArrayView view;
        const int result = readLine(h, view);
        if (result != IoOk || h.buffer_.size() <= kTextBufferSize || view.isEmpty() ||
            view.data() != h.buffer_.constData()) {
            line = view.toByteArray();
            return result;
        }
        const qsizetype rest = h.end_ - h.start_;
        QByteArray fresh(std::max(rest, kTextBufferSize), Qt::Uninitialized);
        if (rest > 0)
            std::memcpy(fresh.data(), h.buffer_.constData() + h.start_, size_t(rest));
        line = std::exchange(h.buffer_, std::move(fresh));
        line.truncate(view.size());
        h.start_ = 0;
        h.end_ = rest;
        h.scanned_ = 0;
        return result;
    }

    // Appends a line and CR LF to the output buffer; a line longer than the buffer goes out
    // directly.
    static int putLine(TextFileHandle& h, const char* data, qsizetype size) {
        if (h.end_ + size + 2 > h.buffer_.size()) {
            toFullSize(h);
            if (h.end_ + size + 2 > h.buffer_.size()) {
                if (int r = flush(h))
                    return r;
                if (size + 2 > h.buffer_.size())
                    return writeThrough(h, data, size);
            }
        }
        char* dst = h.buffer_.data() + h.end_;
        if (size > 0) // an empty view may carry no address at all
            std::memcpy(dst, data, size_t(size));
        dst[size] = '\r';
        dst[size + 1] = '\n';
        h.end_ += size + 2;
        return IoOk;
    }

    // The lines of [p, stop), each ended by LF but the last one when it is the file's last line.
    // Only the lines that hold the marker or a CR need a look of their own: the rest go straight
    // into the output.
    static int copyBlock(TextFileHandle& out, char* p, char* stop, int marker, const LineEdit& edit,
                         qint64& number) {
        auto next = [stop](char* from, int byte) {
            if (byte < 0)
                return from;
            char* hit = static_cast<char*>(std::memchr(from, byte, size_t(stop - from)));
            return hit ? hit : stop;
        };
        char* nextMark = next(p, marker);
        char* nextCr = next(p, '\r');
        while (p < stop) {
            char* lf = static_cast<char*>(std::memchr(p, '\n', size_t(stop - p)));
            if (!lf)
                lf = stop;
            ++number;
            if (lf < nextMark && lf < nextCr) {
                if (int r = putLine(out, p, lf - p))
                    return r;
            } else {
                QByteArrayView line = dropCarriageReturns(p, lf - p);
                if (nextMark < lf || marker == kEveryLine)
                    line = edit(line, number);
                if (int r = putLine(out, line.data(), line.size()))
                    return r;
                if (nextMark <= lf)
                    nextMark = next(std::min(lf + 1, stop), marker);
                if (nextCr <= lf)
                    nextCr = next(std::min(lf + 1, stop), '\r');
            }
            p = lf + 1;
        }
        return IoOk;
    }

    static CopyResult copyLines(TextFileHandle& in, TextFileHandle& out, int marker,
                                const LineEdit& edit) {
        if (in.mode_ != Mode::Reading)
            return {IoFileNotOpenForInput, 0};
        if (out.mode_ != Mode::Writing)
            return {0, IoFileNotOpenForOutput};
        qint64 number = 0;
        for (;;) {
            if (in.start_ == in.end_ && !fill(in))
                break;
            char* begin = in.buffer_.data() + in.start_;
            char* end = in.buffer_.data() + in.end_;
            char* last = static_cast<char*>(::memrchr(begin, '\n', size_t(end - begin)));
            if (!last) {
                if (fill(in))
                    continue; // the line goes on in the next block
                if (in.readError_ != 0)
                    break;
                // The file's last line, without a line end; reading moved it to the front.
                begin = in.buffer_.data() + in.start_;
                last = in.buffer_.data() + in.end_ - 1;
            }
            char* stop = last + 1;
            if (int r = copyBlock(out, begin, stop, marker, edit, number))
                return {0, r};
            in.start_ += stop - begin;
            in.scanned_ = 0;
        }
        if (in.readError_ != 0) {
            const int err = in.readError_;
            in.readError_ = 0;
            return {err, 0};
        }
        return {};
    }

    // A CR before the LF belongs to the line end and a lone CR is dropped: no CR stays.
    static QByteArrayView dropCarriageReturns(char* begin, qsizetype len) {
        char* cr = static_cast<char*>(std::memchr(begin, '\r', size_t(len)));
        if (!cr)
            return QByteArrayView(begin, len);
        char* out = cr;
        for (const char* in = cr; in < begin + len; ++in) {
            if (*in != '\r')
                *out++ = *in;
        }
        return QByteArrayView(begin, out - begin);
    }
};

TextFileHandle::~TextFileHandle() {
    HandleAccess::release(*this);
}

namespace {

QString codeText(int code) {
    return QString::number(code);
}

} // namespace

int OpenTextForRead(TextFileHandle& handle, const QString& name) {
    const int result = settle(
        HandleAccess::open(handle, name, TextFileHandle::Mode::Reading, platform::OpenMode::Read));
    if (result != IoOk)
        platform::ShowMessage(QStringLiteral("Feil under åpning av ") + name +
                              QStringLiteral("  (FEILNR.: ") + codeText(result) + u')');
    return result;
}

int OpenTextForAppend(TextFileHandle& handle, const QString& name) {
    const int result = settle(HandleAccess::open(handle, name, TextFileHandle::Mode::Writing,
                                                 platform::OpenMode::Append));
    if (result != IoOk)
        platform::ShowMessage(QStringLiteral("Feil under åpning av ") + name +
                              QStringLiteral("  (") + codeText(result) + u')');
    return result;
}

int CreateTextFile(TextFileHandle& handle, const QString& name) {
    return CreateTextFile(handle, name, {});
}

int CreateTextFile(TextFileHandle& handle, const QString& name, const QStringList& inputs) {
    const int result = settle(
        HandleAccess::open(handle, name, TextFileHandle::Mode::Writing, std::nullopt, inputs));
    if (result != IoOk)
        platform::ShowMessage(QStringLiteral("Feil under oppretting av ny fil: ") + name +
                              QStringLiteral("  (") + codeText(result) + u')');
    return result;
}

int WriteTextLine(TextFileHandle& handle, QByteArrayView ansiText) {
    return settle(HandleAccess::writeLine(handle, ansiText));
}

int WriteTextLine(TextFileHandle& handle, const QString& text) {
    return WriteTextLine(handle, QByteArrayView(platform::toAnsi(text)));
}

int CloseTextFile(TextFileHandle& handle) {
    const QString name = handle.name();
    int why = 0;
    bool kept = false;
    const int result = settle(HandleAccess::close(handle, &why, &kept));
    if (result == IoOk)
        return result;
    QString message = QStringLiteral("Feil under lukking av fil");
    if (why != 0) {
        // Which file, and what happened to it, in words.
        message += QStringLiteral(": ") + name + QStringLiteral("  (") + codeText(result) +
                   QStringLiteral("). ") + platform::ErrorText(why) + u'.';
        if (kept)
            message += u' ' + KeptText(name);
    }
    platform::ShowMessage(message);
    return result;
}

bool AbandonTextFile(TextFileHandle& handle) {
    return HandleAccess::abandon(handle);
}

QString KeptText(const QString& name) {
    return platform::FileExists(name) ? QStringLiteral("Den tidligere filen er beholdt.")
                                      : QStringLiteral("Ingen ny fil er laget.");
}

int RewindTextFile(TextFileHandle& handle) {
    return record(HandleAccess::rewind(handle));
}

int CloseFileDirect(TextFileHandle& handle) {
    return HandleAccess::close(handle);
}

int AppendLineToFile(const QString& name, const QString& text) {
    TextFileHandle handle;
    // Each failure has shown its box; on a handle that failed to open the write and the close fail
    // as well, so the close's result is the one the caller gets.
    if (platform::FileExists(name))
        static_cast<void>(OpenTextForAppend(handle, name));
    else
        static_cast<void>(CreateTextFile(handle, name));
    static_cast<void>(WriteTextLine(handle, text));
    return CloseTextFile(handle);
}

bool AtEnd(TextFileHandle& handle) {
    return HandleAccess::atEnd(handle);
}

int ReadTextLine(TextFileHandle& handle, QByteArrayView& line) {
    return record(HandleAccess::readLine(handle, line));
}

int ReadTextLine(TextFileHandle& handle, QByteArray& line) {
    return record(HandleAccess::takeLine(handle, line));
}

CopyResult CopyLines(TextFileHandle& from, TextFileHandle& to, int marker, const LineEdit& edit) {
    const CopyResult result = HandleAccess::copyLines(from, to, marker, edit);
    if (result.read != 0)
        record(result.read);
    if (result.write != 0)
        record(result.write);
    return result;
}

int LastIOResult() {
    return st().lastIOResult;
}

} // namespace textfiles
