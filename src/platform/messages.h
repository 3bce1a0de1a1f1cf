#pragma once

#include "platform/seam.h"

#include <QString>

#include <functional>

// What the program tells its user when something fails.
namespace platform {

// The modal "FEIL" message box. What shows it depends on how the program runs: a widget box,
// standard error in a headless batch, a recorder in tests.
using MessageSink = std::function<void(const QString& text)>;
Seam<MessageSink>& MessageBox();
void ShowMessage(const QString& text);

// One line on standard error, for the caller of a batch run; tests record it instead.
Seam<MessageSink>& ErrorOutput();
void WriteError(const QString& line);

// Text on standard output, as a command's answer to --help; tests record it instead.
Seam<MessageSink>& StandardOutput();
void WriteOutput(const QString& text);

} // namespace platform
