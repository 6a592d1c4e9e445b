#include "ui/qt/task_windows_x11.h"

#include <QGuiApplication>
#include <cstring>
#include <utility>
#include <vector>

#include "exec/running_children.h"
#include "ui/qt/xcb_calls.h"

namespace velmora {
namespace {

// EWMH: the request comes from a pager, which window managers honour as the user's own.
constexpr std::uint32_t FromPager = 2;
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StateAdd = 1;
// The most windows read from the stacking list (in 32-bit units).
constexpr std::uint32_t MostWindows = 4096;

}  // namespace

std::unique_ptr<X11TaskWindows> X11TaskWindows::ForApplication(std::uint64_t own) {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return nullptr;
  }
  return std::make_unique<X11TaskWindows>(x11->connection(), own);
}

X11TaskWindows::X11TaskWindows(xcb_connection_t* connection, std::uint64_t own)
    : connection_(connection),
      root_(DisplayRoot(connection)),
      own_(static_cast<xcb_window_t>(own)),
      stacking_(InternAtom(connection, "_NET_CLIENT_LIST_STACKING")),
      processId_(InternAtom(connection, "_NET_WM_PID")),
      state_(InternAtom(connection, "_NET_WM_STATE")),
      stateAbove_(InternAtom(connection, "_NET_WM_STATE_ABOVE")),
      restack_(InternAtom(connection, "_NET_RESTACK_WINDOW")) {}

std::vector<DesktopWindow> X11TaskWindows::Windows() {
  std::vector<DesktopWindow> windows;
  const XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, stacking_, XCB_ATOM_WINDOW, 0, MostWindows),
      nullptr));
  if (!list || list->format != 32) {
    return windows;
  }
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(list.get())) / 4;
  // The processes of windows not seen before, asked for together.
  std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> asked;
  std::unordered_map<xcb_window_t, std::uint32_t> listed;
  for (std::size_t i = 0; i < count; ++i) {
    const xcb_window_t id = ids[i];
    if (const auto known = processes_.find(id); known != processes_.end()) {
      listed.emplace(id, known->second);
    } else if (id != own_) {
      asked.emplace_back(id,
                         xcb_get_property(connection_, 0, id, processId_, XCB_ATOM_CARDINAL, 0, 1));
    }
  }
  for (const auto& [id, cookie] : asked) {
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, cookie, nullptr));
    std::uint32_t process = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
      std::memcpy(&process, xcb_get_property_value(reply.get()), sizeof(process));
    }
    listed.emplace(id, process);
  }
  // Windows that have gone are forgotten.
  processes_ = listed;
  windows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto known = listed.find(ids[i]);
    windows.push_back(DesktopWindow{.Id = ids[i],
                                    .ProcessId = known != listed.end() ? known->second : 0,
                                    .Own = ids[i] == own_});
  }
  return windows;
}

void X11TaskWindows::SendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                                std::uint32_t d1, std::uint32_t d2) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  event.data.data32[0] = d0;
  event.data.data32[1] = d1;
  event.data.data32[2] = d2;
  // The source of the request, after the message's own three values.
  event.data.data32[3] = FromPager;
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
}

void X11TaskWindows::SetAbove(xcb_window_t window, bool above) {
  // _NET_WM_STATE: the action, the state, no second state.
  SendToRoot(window, state_, above ? StateAdd : StateRemove, stateAbove_, 0);
}

void X11TaskWindows::Restack(xcb_window_t window, xcb_window_t sibling) {
  // _NET_RESTACK_WINDOW: the source, the sibling, the stack mode.
  SendToRoot(window, restack_, FromPager, sibling, XCB_STACK_MODE_ABOVE);
}

void X11TaskWindows::Tick() {
  if (!decisions_.AnyPromoted() && !AnyCommandRunning()) {
    return;
  }
  const std::vector<DesktopWindow> windows = Windows();
  const TaskWindowChanges changes = decisions_.Update(
      windows, [](std::uint32_t process) { return BelongsToRunningCommand(process); });
  if (changes.Empty()) {
    return;
  }
  for (const std::uint64_t id : changes.Promote) {
    SetAbove(static_cast<xcb_window_t>(id), true);
    Restack(static_cast<xcb_window_t>(id), own_);
  }
  for (const std::uint64_t id : changes.Raise) {
    Restack(static_cast<xcb_window_t>(id), own_);
  }
  for (const std::uint64_t id : changes.Release) {
    SetAbove(static_cast<xcb_window_t>(id), false);
  }
  if (changes.RaiseOwn) {
    Restack(own_, XCB_WINDOW_NONE);
  }
  xcb_flush(connection_);
}

}  // namespace velmora
