// What TaskWindows asks of a window over the desktop's windows as the platforms list them (from
// the bottom of the stacking order up), tick after tick.
#include "ui/task_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace velmora {
namespace {

using Ids = std::vector<std::uint64_t>;

// Processes 100 to 199 belong to the running task.
bool OfTask(std::uint32_t process) {
  return process >= 100 && process < 200;
}

constexpr DesktopWindow Own{.Id = 1, .ProcessId = 10, .Own = true};

TEST(TaskWindows, ATasksWindowIsPromotedOnceRaisedWhenCoveredAndReleasedAfterItsTask) {
  struct Tick {
    const char* What;
    std::vector<DesktopWindow> Windows;
    std::set<std::uint32_t> TaskProcesses;  // what belongs to the task at this tick
    Ids Promote;
    Ids Raise;
    Ids Release;
    bool RaiseOwn;
  };
  const DesktopWindow dialog{.Id = 7, .ProcessId = 150};
  const DesktopWindow other{.Id = 8, .ProcessId = 20};
  const DesktopWindow unsaid{.Id = 9, .ProcessId = 0};
  const Tick ticks[] = {
      {"only others: nothing", {other, unsaid, Own}, {150}, {}, {}, {}, false},
      {"the task's dialog opens under the window", {other, dialog, Own}, {150}, {7}, {}, {}, false},
      {"above it now: nothing more", {other, Own, dialog}, {150}, {}, {}, {}, false},
      {"the user raised the window over it", {other, dialog, Own}, {150}, {}, {7}, {}, false},
      {"its task ended, the window stays", {Own, dialog, other}, {}, {}, {}, {7}, true},
      {"let go once only", {dialog, other, Own}, {}, {}, {}, {}, false},
  };
  TaskWindows windows;
  for (const Tick& tick : ticks) {
    SCOPED_TRACE(tick.What);
    const TaskWindowChanges changes = windows.Update(tick.Windows, [&](std::uint32_t process) {
      return tick.TaskProcesses.count(process) != 0;
    });
    EXPECT_EQ(changes.Promote, tick.Promote);
    EXPECT_EQ(changes.Raise, tick.Raise);
    EXPECT_EQ(changes.Release, tick.Release);
    EXPECT_EQ(changes.RaiseOwn, tick.RaiseOwn);
  }
  EXPECT_FALSE(windows.AnyPromoted());
}

// A promoted window that has gone (with its task, as a dialog does) needs nothing, and a new
// one of a later task is promoted in its turn.
TEST(TaskWindows, AWindowThatHasGoneIsForgotten) {
  TaskWindows windows;
  EXPECT_EQ(
      windows.Update(std::vector<DesktopWindow>{{.Id = 5, .ProcessId = 120}, Own}, OfTask).Promote,
      Ids{5});
  EXPECT_TRUE(windows.AnyPromoted());
  const TaskWindowChanges gone = windows.Update(std::vector<DesktopWindow>{Own}, OfTask);
  EXPECT_TRUE(gone.Empty());
  EXPECT_FALSE(windows.AnyPromoted());
  EXPECT_EQ(
      windows.Update(std::vector<DesktopWindow>{{.Id = 6, .ProcessId = 130}, Own}, OfTask).Promote,
      Ids{6});
}

}  // namespace
}  // namespace velmora
