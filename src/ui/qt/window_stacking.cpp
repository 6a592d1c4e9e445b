#include "ui/qt/window_stacking.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "ui/qt/x_window_manager.h"
#include "ui/qt/xcb_calls.h"

namespace velmora {
namespace {

// A name for the log line: the manager's own bytes, without control characters, bounded.
std::string LoggedName(const std::string& name) {
  constexpr std::size_t Longest = 64;
  std::string logged;
  for (const char c : name.substr(0, Longest)) {
    const auto byte = static_cast<unsigned char>(c);
    logged += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return logged;
}

}  // namespace

StackingFound StackingOnX(const XWindowManager& manager) {
  StackingFound found;
  found.Platform = "xcb";
  found.ManagerName = LoggedName(manager.Name);
  found.Kind = !manager.Present     ? Stacking::NoWindowManager
               : manager.KeepsAbove ? Stacking::KeptOnTop
                                    : Stacking::NotKeptOnTop;
  return found;
}

StackingFound AskStacking() {
  const std::string platform = QGuiApplication::platformName().toStdString();
  if (platform == "xcb") {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    const xcb_window_t root =
        connection != nullptr ? DisplayRoot(connection) : xcb_window_t{XCB_WINDOW_NONE};
    if (root != XCB_WINDOW_NONE) {
      return StackingOnX(AskXWindowManager(connection, root));
    }
  }
  StackingFound found;
  found.Platform = platform;
  found.Kind = platform.starts_with("wayland") ? Stacking::CompositorDecides : Stacking::NotAsked;
  return found;
}

FloatRequest FloatRequestFor(Stacking stacking) {
  switch (stacking) {
    case Stacking::NotKeptOnTop:
      return FloatRequest::AsDialog;
    case Stacking::CompositorDecides:
      return FloatRequest::SizeHeldUntilShown;
    case Stacking::KeptOnTop:
    case Stacking::NoWindowManager:
    case Stacking::NotAsked:
      break;
  }
  return FloatRequest::None;
}

std::string StackingLine(const StackingFound& found) {
  const std::string manager = found.ManagerName.empty()
                                  ? "the window manager"
                                  : "the window manager \"" + found.ManagerName + "\"";
  switch (found.Kind) {
    case Stacking::KeptOnTop:
      return "stacking: " + manager +
             " keeps windows on top (_NET_SUPPORTED has _NET_WM_STATE_ABOVE): the window stays "
             "on top";
    case Stacking::NotKeptOnTop:
      return "stacking: " + manager +
             " cannot keep windows on top (_NET_SUPPORTED lacks _NET_WM_STATE_ABOVE): the window "
             "asks to float as a dialog, and other windows may cover it";
    case Stacking::NoWindowManager:
      return "stacking: no window manager runs on the X display (no _NET_SUPPORTING_WM_CHECK): "
             "nothing keeps the window on top";
    case Stacking::CompositorDecides:
      return "stacking: on Wayland the compositor decides, and other windows may cover the "
             "window; it asks to float at its size (QT_QPA_PLATFORM=xcb starts it on XWayland, "
             "where a stacking desktop keeps it on top)";
    case Stacking::NotAsked:
      break;
  }
  return "stacking: the Qt platform \"" + LoggedName(found.Platform) +
         "\" has no window manager to keep the window on top";
}

}  // namespace velmora
