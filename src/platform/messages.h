#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What the program tells its user when something fails.
namespace platform {

// The modal "FEIL" message box. What shows it depends on how the program runs: a widget box,
// standard error in a headless batch, a recorder in tests.
using MessageSink = std::function<void(const QString& text)>;
SAMFLYT_CORE_EXPORT Seam<MessageSink>& MessageBox();
SAMFLYT_CORE_EXPORT void ShowMessage(const QString& text);

// One line on standard error, for the caller of a batch run; tests record it instead. An empty
// seam is the real stream.
Seam<MessageSink>& ErrorOutput();
SAMFLYT_CORE_EXPORT void WriteError(const QString& line);

// Lines for standard error that may come by the million (the merge audit's hints), in UTF-8: in
// one block and written a block at a time, never a write and a flush per line; flush() (or the
// end of the object's life) writes the rest. Where a test has put a recorder in ErrorOutput,
// each line goes there at once, as WriteError sends it.
class ErrorLines {
public:
    ErrorLines() = default;
    ~ErrorLines() { flush(); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    void add(QByteArrayView utf8);
    void flush();

private:
    QByteArray block_;
    qsizetype used_ = 0;
};

// Keeps Qt's notes that tell the user nothing off standard error: as root (su, sudo) there is no
// XDG_RUNTIME_DIR, and Qt says at every start of a window that it takes a folder of its own.
// Every other message of Qt's goes where it went before. Called before the application object.
SAMFLYT_CORE_EXPORT void QuietQtNotices();

// Text on standard output, as a command's answer to --help; tests record it instead.
Seam<MessageSink>& StandardOutput();
SAMFLYT_CORE_EXPORT void WriteOutput(const QString& text);

} // namespace platform
