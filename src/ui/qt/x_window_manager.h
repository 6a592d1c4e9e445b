// The X window manager's own account of itself, read from the root window's EWMH properties
// over Qt's connection to the X server.
#pragma once

#include <xcb/xcb.h>

#include "ui/qt/window_stacking.h"

namespace velmora {

// `root`: the root window of the screen the window opens on. A window manager that left a
// stale check window behind (its check window no longer names itself) counts as none.
XWindowManager AskXWindowManager(xcb_connection_t* connection, xcb_window_t root);

}  // namespace velmora
