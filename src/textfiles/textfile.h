#pragma once

#include "platform/fileio.h"
#include "platform/newfile.h"
#include "samflyt/core_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// Text files that report failures at once in Norwegian words.
namespace textfiles {

// I/O results: 0 for success, otherwise the Windows error numbers the family's programs know.
enum IoResult : int {
    IoOk = 0,
    IoFileNotFound = 2,
    IoPathNotFound = 3,
    IoTooManyOpenFiles = 4,
    IoAccessDenied = 5,
    IoSharingViolation = 32,
    IoGeneralFailure = 31,
    IoFileExists = 80,
    IoFileNotOpen = 103,
    IoFileNotOpenForInput = 104,
    IoFileNotOpenForOutput = 105,
    IoDiskFull = 112,
    IoFileTooLarge = 223,
};

// Bytes read ahead or held back for writing per open file; big enough that a long merge spends
// its time on the text, not on system calls. The fuzz build makes it small: there, inputs of a
// few hundred bytes cross blocks and grow the buffer as a long file does, and a file costs no
// large allocation (under the sanitizer, a megabyte each time took most of the fuzzer's time).
#ifdef SAMFLYT_TEXT_BUFFER_SIZE
inline constexpr qsizetype kTextBufferSize = SAMFLYT_TEXT_BUFFER_SIZE;
#else
inline constexpr qsizetype kTextBufferSize = 1024 * 1024;
#endif
// A file starts with a smaller buffer, which a letter's template and data fit in, and moves to
// the full size once that fills: a small run then takes no megabyte from the system and gives it
// back for each file it opens.
inline constexpr qsizetype kFirstTextBufferSize = std::min<qsizetype>(64 * 1024, kTextBufferSize);

// One text file, owned by the caller and used only through the operations below. The content is
// 8-bit text; lines are written with CR LF; reading stops at the physical end or at Ctrl-Z.
class TextFileHandle {
public:
    TextFileHandle() = default;
    SAMFLYT_CORE_EXPORT ~TextFileHandle(); // releases the file without reporting; close it properly
                                           // first
    TextFileHandle(const TextFileHandle&) = delete;
    TextFileHandle& operator=(const TextFileHandle&) = delete;

    enum class Mode { Closed, Reading, Writing };
    Mode mode() const { return mode_; }
    const QString& name() const { return name_; }
    // The errno of the last read or write that failed, 0 when none did: what a report names.
    int lastErrno() const { return lastErrno_; }
    // The file an open for reading found.
    platform::FileIdentity identity() const { return identity_; }

private:
    friend struct HandleAccess;
    QString name_;
    Mode mode_ = Mode::Closed;
    int fd_ = -1;
    QByteArray buffer_;         // read-ahead or pending output; its size is the capacity
    bool bufferFilled_ = false; // reading: the last read filled all the room there was
    qsizetype start_ = 0;       // reading: first unread byte
    qsizetype end_ = 0;         // end of the valid bytes
    qsizetype scanned_ = 0;     // reading: bytes after start_ already known to hold no LF
    bool endOfData_ = false;    // reading: no more bytes will come (end of file or Ctrl-Z)
    int readError_ = 0;         // reading: error met while filling, returned by the next read
    int lastErrno_ = 0;         // the errno behind the last failure
    int writeErrno_ = 0;        // writing: the first write that failed; the new version is dropped
    platform::FileIdentity identity_;

    platform::NewFile newFile_; // a created file's new version, put in place by the close
};

// The name is bound to the handle in every case; the handle is closed after a failure. A created
// file is written to a temporary beside it that takes its place when it is closed, so that
// nobody ever sees a part of it (platform::NewFile says where it is written in place instead).
[[nodiscard]] int OpenTextForRead(TextFileHandle& handle, const QString& name);
[[nodiscard]] int OpenTextForAppend(TextFileHandle& handle, const QString& name);
[[nodiscard]] int CreateTextFile(TextFileHandle& handle, const QString& name);
// inputs names files the new one must never replace, such as the files a run reads: naming one of
// them, by any path or link, fails as a file in use (32) before anything is created; also one
// not made yet.
[[nodiscard]] int CreateTextFile(TextFileHandle& handle, const QString& name,
                                 const QStringList& inputs);

// Writes the text and CR LF. No message box on failure.
[[nodiscard]] int WriteTextLine(TextFileHandle& handle, QByteArrayView ansiText);
[[nodiscard]] int WriteTextLine(TextFileHandle& handle, const QString& text);

// Reading starts again from the file's first byte, as after opening it: a file read many times
// is opened once. No message box on failure.
[[nodiscard]] int RewindTextFile(TextFileHandle& handle);

// A write that failed on the way, or a failed close, drops the new version of a created file: the
// file stays as it was before (written in place, what reached it stays).
[[nodiscard]] int CloseTextFile(TextFileHandle& handle);
// Gives up a file being written after a failure its caller has reported: a created file's new
// version is dropped and the file stays as it was; written in place, it is closed as it stands.
// No message box, nothing counted. True when the file was left as it was before.
bool AbandonTextFile(TextFileHandle& handle);
// What a dropped new version left of the file named, for a report: the earlier file, or none.
QString KeptText(const QString& name);
// Closes without a message box and without counting; returns the I/O result.
[[nodiscard]] int CloseFileDirect(TextFileHandle& handle);
[[nodiscard]] int AppendLineToFile(const QString& name, const QString& text);

// True when no more lines can be read: at the physical end or at Ctrl-Z. A read error met on the
// way keeps it false, so that the next ReadTextLine returns the error.
bool AtEnd(TextFileHandle& handle);

// Reads the next line without its line end; a lone CR is dropped. At the end the line is empty and
// the result 0. The view stays valid until the next operation on the handle; the byte array is
// the caller's, and a line longer than the buffer is handed over rather than copied. A failed
// read is not counted as an error: the caller reports it.
[[nodiscard]] int ReadTextLine(TextFileHandle& handle, QByteArrayView& line);
[[nodiscard]] int ReadTextLine(TextFileHandle& handle, QByteArray& line);

// Copies the rest of `from` to `to` as ReadTextLine and WriteTextLine would, line by line with CR
// LF, but a block of lines at a time. A line that holds the byte `marker` (every line, when marker
// is kEveryLine) is handed to edit first, with its number (the first line copied is 1), and what
// it returns is written in its place; every other line goes straight into the output buffer. Both
// results are those of the operations it stands for; at most one is not 0, and the copy stops
// there. The failure is not counted as an error: the caller reports it, once.
inline constexpr int kEveryLine = -1;
struct CopyResult {
    int read = 0;
    int write = 0;
};
using LineEdit = std::function<QByteArrayView(QByteArrayView line, qint64 number)>;
[[nodiscard]] CopyResult CopyLines(TextFileHandle& from, TextFileHandle& to, int marker,
                                   const LineEdit& edit);

[[nodiscard]] int LastIOResult();

} // namespace textfiles
