// How long the run has taken and how long it may still take, for the progress shown while a
// task runs. A task is expected to take as long as the same task (same description and
// command) took in an earlier run, when its report is given (--estimate-from); any other task
// as long as the mean of the tasks that have ended in this run, or, before any has, the mean
// of the earlier run's tasks. Without either there is no estimate yet.
//
// The clock is injected: the arithmetic never reads the time itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/earlier_report.h"

namespace velmora {

using SteadyClockNow = std::function<std::chrono::steady_clock::time_point()>;

// A task of the document, as the report names it.
struct TaskKey {
  std::optional<std::string> Description;
  std::optional<std::string> Command;
};

struct RunTimes {
  std::chrono::milliseconds Elapsed{0};
  // Nothing while there is no estimate.
  std::optional<std::chrono::milliseconds> Left;
};

class RunEstimate {
 public:
  // The run starts now. `tasks` are the tasks of the walk, in its order. Each earlier task
  // stands for one task of this run: the first task with its key takes the first earlier one
  // with the same key, the second the second, and so on.
  RunEstimate(const std::vector<TaskKey>& tasks, const std::vector<EarlierTask>& earlier,
              SteadyClockNow now);

  // The walk's next task starts; the one that started last ends.
  void TaskStarted();
  void TaskEnded();

  RunTimes Times() const;

 private:
  using Duration = std::chrono::milliseconds;

  SteadyClockNow now_;
  std::chrono::steady_clock::time_point started_;
  std::vector<std::optional<Duration>> expected_;  // from the earlier run, per task
  std::optional<Duration> earlierMean_;
  Duration endedTotal_{0};
  std::size_t endedCount_ = 0;
  std::size_t next_ = 0;  // the task that starts next
  bool running_ = false;
  std::chrono::steady_clock::time_point taskStarted_;
};

// A duration as "m:ss", or "h:mm:ss" from an hour on; `roundUp` rounds a part of a second up
// instead of down.
std::string ClockText(std::chrono::milliseconds duration, bool roundUp = false);

}  // namespace velmora
