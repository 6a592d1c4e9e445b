// Whether the desktop keeps the window on top, asked once Qt is connected to the display, and
// how the window asks to float where it cannot be kept on top.
//
// On X the window manager lists what it can do in the root window's _NET_SUPPORTED. One that
// lacks _NET_WM_STATE_ABOVE there ignores the stay-on-top hint; the tiling ones (sway's and
// Hyprland's XWayland, i3) also tile a normal window into a pane, but float a dialog above
// the tiled windows, so there the window tells them it is one. A stacking window manager keeps
// the window as it was designed: a normal window with its buttons and its taskbar entry.
// A Wayland compositor never learns of the hint, and Wayland has no dialog type; the tiling
// compositors float a window whose size is fixed when it maps, so the window holds its size
// until it is shown and then gives its border back.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// What the X window manager says of itself (the window that _NET_SUPPORTING_WM_CHECK names).
struct XWindowManager {
  bool Present = false;
  std::string Name;         // _NET_WM_NAME of its check window; may be empty
  bool KeepsAbove = false;  // _NET_SUPPORTED lists _NET_WM_STATE_ABOVE
};

enum class Stacking {
  KeptOnTop,          // X: the window manager keeps windows above
  NotKeptOnTop,       // X: a window manager that cannot
  NoWindowManager,    // X: none runs
  CompositorDecides,  // Wayland
  NotAsked,           // any other platform (offscreen, vnc...)
};

enum class FloatRequest {
  None,
  AsDialog,            // X: a dialog's window type
  SizeHeldUntilShown,  // Wayland: a fixed size when the window maps, sizeable after
};

struct StackingFound {
  Stacking Kind = Stacking::NotAsked;
  std::string Platform;     // Qt's platform name
  std::string ManagerName;  // on X, when the manager gives one
};

// Asks the display that Qt's application object is connected to. Call after it is made.
StackingFound AskStacking();

// What the answers of the window manager mean for the window.
StackingFound StackingOnX(const XWindowManager& manager);
FloatRequest FloatRequestFor(Stacking stacking);
// The diagnostic log's one line on the stacking.
std::string StackingLine(const StackingFound& found);

}  // namespace velmora
