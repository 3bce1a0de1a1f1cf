/*
 * Passes the busy state to whatever sink is installed; with none, nothing happens.
 */
#include "cursor.h"

namespace platform {

Seam<CursorSink>& Cursor() {
    static Seam<CursorSink> seam;
    return seam;
}

void ShowBusyCursor() {
    if (Cursor())
        Cursor()(true);
}

void ShowDefaultCursor() {
    if (Cursor())
        Cursor()(false);
}

} // namespace platform
