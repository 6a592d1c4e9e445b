// The xcb calls that the window's X code shares: a reply's owner, an atom by name, and the
// root window of the screen that DISPLAY names.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace velmora {

struct FreeXcbReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeXcbReply>;

// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name);

// The root of the screen that DISPLAY names (":0.1" the second), which Qt opens its windows
// on; XCB_WINDOW_NONE when the server has no such screen.
xcb_window_t DisplayRoot(xcb_connection_t* connection);

}  // namespace velmora
