#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <functional>

// The mouse pointer while the program is busy; the windowed program shows it, the rest ignore it.
namespace platform {

using CursorSink = std::function<void(bool busy)>;
SAMFLYT_CORE_EXPORT Seam<CursorSink>& Cursor();

void ShowBusyCursor();
void ShowDefaultCursor();

} // namespace platform
