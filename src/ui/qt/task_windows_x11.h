// The Qt window's side of TaskWindows (ui/task_windows.h) on X11: the desktop's windows from
// the window manager's _NET_CLIENT_LIST_STACKING, each one's process from its _NET_WM_PID, and
// the changes asked of the window manager as a pager asks them (_NET_WM_STATE for the above
// band, _NET_RESTACK_WINDOW for the order). Only where Qt runs on X (xcb); Wayland compositors
// leave the stacking to themselves.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ui/task_windows.h"

namespace velmora {

class X11TaskWindows {
 public:
  // Over Qt's own connection, for the top-level window `own`; null when Qt does not run on X.
  static std::unique_ptr<X11TaskWindows> ForApplication(std::uint64_t own);

  X11TaskWindows(xcb_connection_t* connection, std::uint64_t own);

  // Looks at the desktop's windows once and asks for what TaskWindows decides. Cheap while no
  // command runs and no window is raised on a task's behalf.
  void Tick();

 private:
  // The windows of _NET_CLIENT_LIST_STACKING, from the bottom up, with their processes.
  std::vector<DesktopWindow> Windows();
  void SendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                  std::uint32_t d2);
  void SetAbove(xcb_window_t window, bool above);
  // Directly above `sibling`, or at the top of its band with no sibling.
  void Restack(xcb_window_t window, xcb_window_t sibling);

  xcb_connection_t* connection_;  // Qt's: not owned
  xcb_window_t root_;
  xcb_window_t own_;
  xcb_atom_t stacking_;
  xcb_atom_t processId_;
  xcb_atom_t state_;
  xcb_atom_t stateAbove_;
  xcb_atom_t restack_;
  TaskWindows decisions_;
  // Each window's process, read once.
  std::unordered_map<xcb_window_t, std::uint32_t> processes_;
};

}  // namespace velmora
