/*
 * Overwrites both title properties of an X11 window with empty text, after asking the server for
 * the atoms that have no predefined number.
 */
#include "x11window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 turns off only-if-exists, so the server creates an atom it does not know yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

} // namespace

bool ClearX11WindowName(void* connection, std::uint32_t window) {
    auto* x11 = static_cast<xcb_connection_t*>(connection);
    if (!x11 || window == XCB_WINDOW_NONE)
        return false;
    const xcb_atom_t name = atom(x11, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(x11, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return false;
    // Zero elements in replace mode leave the property present but empty.
    xcb_change_property(x11, XCB_PROP_MODE_REPLACE, window, name, utf8, 8, 0, "");
    xcb_change_property(x11, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        "");
    // Requests wait in a buffer until flushed; success means they were sent, not that the server
    // accepted them.
    return xcb_flush(x11) > 0;
}

} // namespace platform
