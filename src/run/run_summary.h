// How a run went, counted per task, and the one sentence every place that tells it uses: the
// window's label at the end, the console's last status line, the desktop notification.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

struct TaskCounts {
  std::size_t Tasks = 0;  // the tasks of the walk (items that are not tasks left out)
  std::size_t Succeeded = 0;
  std::size_t Failed = 0;   // a failed command, or a task that an error kept from starting
  std::size_t Stopped = 0;  // ended by an early end (a close, Ctrl+C)
  // The tasks that never started.
  std::size_t NotRun() const {
    const std::size_t ended = Succeeded + Failed + Stopped;
    return ended < Tasks ? Tasks - ended : 0;
  }
  bool operator==(const TaskCounts&) const = default;
};

// "12 tasks: 11 succeeded, 1 failed": the number of tasks, then each count that is not zero in
// the order succeeded, failed, stopped, not run ("1 task: 1 succeeded"; "0 tasks" alone).
std::string RunSummaryText(const TaskCounts& counts);

}  // namespace velmora
