#pragma once

#include "runtime/startoptions.h"

#include <QString>

// The settings unit's start-up sequence, which begins the run, and its exit summary, which ends
// it.
namespace runtime {

// The whole start-up sequence. False when the settings file could not be read (*error says why).
[[nodiscard]] bool StartSettingsUnit(const RuntimeSwitches& switches, QString* error = nullptr);
// Writes the settings back and logs the exit summary; false when the settings could not be
// written.
[[nodiscard]] bool StopSettingsUnit(QString* error = nullptr);

void LogExitSummary();
// The "LOGIN: " line: who runs the program, on which machine, at which address.
void LogLogin();

} // namespace runtime
