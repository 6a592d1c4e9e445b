// Whether the Wayland compositor draws the windows' title bars: one that offers the
// xdg-decoration protocol (KDE Plasma, sway, Hyprland) does; GNOME and weston leave them to the
// client, and then Qt would draw its own, whose minimise button it cannot leave out and which
// loses the window on a desktop with no taskbar to bring it back from. Asked on a connection of
// its own, closed before the window opens.
#pragma once

#include <string_view>

namespace velmora {

// The name under which a compositor offers server-side decorations.
inline constexpr std::string_view DecorationManagerInterface = "zxdg_decoration_manager_v1";

// True also when the compositor cannot be asked: Qt's own choice then stands.
bool CompositorDrawsTitleBars();

}  // namespace velmora
