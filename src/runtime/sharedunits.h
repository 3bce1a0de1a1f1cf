#pragma once

#include "runtime/startoptions.h"
#include "samflyt/core_export.h"

#include <QString>
#include <QStringList>

namespace runtime {

// The shared units start in a fixed order before any form exists and stop in reverse order.
// False when start-up cannot go on (the settings file cannot be read): *error says why, and
// the units that did start are stopped again.
[[nodiscard]] SAMFLYT_CORE_EXPORT bool StartSharedUnits(const StartOptions& options,
                                                        QString* error = nullptr);
// False when the settings or the log could not be written at the end; *failures says why.
[[nodiscard]] SAMFLYT_CORE_EXPORT bool StopSharedUnits(QStringList* failures = nullptr);

} // namespace runtime
