#pragma once

#include "platform/seam.h"

#include <functional>

// The mouse pointer while the program is busy; the windowed program shows it, the rest ignore it.
namespace platform {

using CursorSink = std::function<void(bool busy)>;
Seam<CursorSink>& Cursor();

void ShowBusyCursor();
void ShowDefaultCursor();

} // namespace platform
