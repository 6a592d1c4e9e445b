#include "ui/qt/x_window_manager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ui/qt/xcb_calls.h"

namespace velmora {
namespace {

// The whole of a property of 32-bit items of `type`; none when it is absent or of another type.
XcbReply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
  // Far more items than any window manager lists, in 32-bit units.
  constexpr std::uint32_t Length = 1U << 16;
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, Length), nullptr));
  if (!reply || reply->type != type) {
    return nullptr;
  }
  return reply;
}

template <typename Item>
std::span<const Item> Items(const xcb_get_property_reply_t& reply) {
  const int bytes = xcb_get_property_value_length(&reply);
  if (bytes <= 0) {
    return {};
  }
  return {static_cast<const Item*>(xcb_get_property_value(&reply)),
          static_cast<std::size_t>(bytes) / sizeof(Item)};
}

std::optional<xcb_window_t> CheckWindow(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t check) {
  const auto reply = Property(connection, window, check, XCB_ATOM_WINDOW);
  if (!reply || reply->format != 32) {
    return std::nullopt;
  }
  const std::span<const xcb_window_t> windows = Items<xcb_window_t>(*reply);
  if (windows.empty()) {
    return std::nullopt;
  }
  return windows.front();
}

}  // namespace

XWindowManager AskXWindowManager(xcb_connection_t* connection, xcb_window_t root) {
  XWindowManager manager;
  const xcb_atom_t check = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
  const std::optional<xcb_window_t> checkWindow = CheckWindow(connection, root, check);
  // EWMH: the check window names itself too, which a manager that has ended leaves undone.
  if (!checkWindow || CheckWindow(connection, *checkWindow, check) != checkWindow) {
    return manager;
  }
  manager.Present = true;
  const auto name = Property(connection, *checkWindow, InternAtom(connection, "_NET_WM_NAME"),
                             InternAtom(connection, "UTF8_STRING"));
  if (name && name->format == 8) {
    const std::span<const char> text = Items<char>(*name);
    manager.Name.assign(text.begin(), text.end());
  }
  const auto supported =
      Property(connection, root, InternAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  const xcb_atom_t above = InternAtom(connection, "_NET_WM_STATE_ABOVE");
  if (supported && supported->format == 32 && above != XCB_ATOM_NONE) {
    for (const xcb_atom_t atom : Items<xcb_atom_t>(*supported)) {
      manager.KeepsAbove = manager.KeepsAbove || atom == above;
    }
  }
  return manager;
}

}  // namespace velmora
