#include "ui/task_windows.h"

#include <algorithm>

namespace velmora {

TaskWindowChanges TaskWindows::Update(std::span<const DesktopWindow> windows,
                                      const std::function<bool(std::uint32_t)>& ofTask) {
  TaskWindowChanges changes;
  const auto promoted = [this](std::uint64_t id) {
    return std::find(promoted_.begin(), promoted_.end(), id) != promoted_.end();
  };
  std::vector<std::uint64_t> kept;
  bool ownSeen = false;
  for (const DesktopWindow& window : windows) {
    if (window.Own) {
      ownSeen = true;
      continue;
    }
    const bool ofRunningTask = window.ProcessId != 0 && ofTask(window.ProcessId);
    if (!ofRunningTask) {
      if (promoted(window.Id)) {
        changes.Release.push_back(window.Id);
      }
      continue;
    }
    kept.push_back(window.Id);
    if (!promoted(window.Id)) {
      changes.Promote.push_back(window.Id);
    } else if (!ownSeen) {
      // Listed before the progress window: under it.
      changes.Raise.push_back(window.Id);
    }
  }
  // A promoted window no longer listed has gone with its task.
  promoted_ = std::move(kept);
  changes.RaiseOwn = !changes.Release.empty();
  return changes;
}

}  // namespace velmora
