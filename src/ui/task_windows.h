// A running task's own top-level windows are never covered by the progress window, which stays
// above every other window: a dialog that a task opens (a prompt, an installer's window) would
// otherwise open under it, its buttons hidden. The decisions are made here, over the desktop's
// windows as each platform lists them; the window of each platform reads the list and carries
// them out (X11: _NET_WM_PID and _NET_CLIENT_LIST_STACKING; Win32: the z-order and the task's
// job).
//
// A task's window is put in the progress window's band (above, topmost) once, raised above the
// progress window whenever it is found under it, and let go back to the ordinary band once it
// no longer belongs to a running task, when the progress window is raised to the top again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

// How often a window looks at the desktop's windows: a task's dialog is above the window within
// about this long of its showing.
inline constexpr int TaskWindowsPeriodMs = 250;

// One top-level window of the desktop.
struct DesktopWindow {
  std::uint64_t Id = 0;
  std::uint32_t ProcessId = 0;  // 0 when it does not say
  bool Own = false;             // the progress window
};

struct TaskWindowChanges {
  // Into the progress window's band, then above it.
  std::vector<std::uint64_t> Promote;
  // In the band already, but under the progress window: above it again.
  std::vector<std::uint64_t> Raise;
  // Back to the ordinary band: their task has ended.
  std::vector<std::uint64_t> Release;
  // The progress window back on top, once windows were released.
  bool RaiseOwn = false;

  bool Empty() const { return Promote.empty() && Raise.empty() && Release.empty() && !RaiseOwn; }
};

class TaskWindows {
 public:
  // `windows`: the desktop's top-level windows from the bottom of the stacking order to its
  // top, the progress window among them; `ofTask(processId)`: whether the process belongs to a
  // task that runs now.
  TaskWindowChanges Update(std::span<const DesktopWindow> windows,
                           const std::function<bool(std::uint32_t)>& ofTask);
  // Whether a window is in the progress window's band on a task's behalf.
  bool AnyPromoted() const { return !promoted_.empty(); }

 private:
  std::vector<std::uint64_t> promoted_;
};

}  // namespace velmora
