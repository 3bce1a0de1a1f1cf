#pragma once

#include <cstdint>

// What the windowed program asks of X11 itself, where Qt has no word for it.
namespace platform {

// Empties the name an X11 window shows in its title bar (_NET_WM_NAME and WM_NAME): Qt puts the
// program's name on a title bar whose title is empty. connection is the program's
// xcb_connection_t; false when the name could not be set.
bool ClearX11WindowName(void* connection, std::uint32_t window);

} // namespace platform
