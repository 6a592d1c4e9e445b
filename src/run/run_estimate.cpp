#include "run/run_estimate.h"

#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>

#include "base/utf8_text.h"

namespace velmora {
namespace {

// The report holds its texts as valid UTF-8; the document's are compared in the same form.
std::optional<std::string> Repaired(const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  return RepairUtf8(*text);
}

}  // namespace

RunEstimate::RunEstimate(const std::vector<TaskKey>& tasks, const std::vector<EarlierTask>& earlier,
                         SteadyClockNow now)
    : now_(std::move(now)), started_(now_()), expected_(tasks.size()) {
  if (earlier.empty()) {
    return;
  }
  // Each key's earlier durations in the report's order, taken from the front as tasks match.
  using Key = std::pair<std::optional<std::string>, std::optional<std::string>>;
  std::map<Key, std::deque<Duration>> byKey;
  for (const EarlierTask& task : earlier) {
    byKey[Key(task.Description, task.Command)].push_back(task.Duration);
  }
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const auto found = byKey.find(Key(Repaired(tasks[i].Description), Repaired(tasks[i].Command)));
    if (found != byKey.end() && !found->second.empty()) {
      expected_[i] = found->second.front();
      found->second.pop_front();
    }
  }
  Duration total{0};
  for (const EarlierTask& task : earlier) {
    total += task.Duration;
  }
  earlierMean_ = total / static_cast<Duration::rep>(earlier.size());
}

void RunEstimate::TaskStarted() {
  running_ = true;
  taskStarted_ = now_();
}

void RunEstimate::TaskEnded() {
  if (!running_) {
    return;
  }
  running_ = false;
  endedTotal_ += std::chrono::duration_cast<Duration>(now_() - taskStarted_);
  ++endedCount_;
  ++next_;
}

RunTimes RunEstimate::Times() const {
  const auto now = now_();
  RunTimes times{.Elapsed = std::chrono::duration_cast<Duration>(now - started_), .Left = {}};
  const std::optional<Duration> mean =
      endedCount_ != 0 ? std::optional(endedTotal_ / static_cast<Duration::rep>(endedCount_))
                       : earlierMean_;
  Duration left{0};
  for (std::size_t i = next_; i < expected_.size(); ++i) {
    const std::optional<Duration> expected = expected_[i] ? expected_[i] : mean;
    if (!expected) {
      return times;
    }
    Duration part = *expected;
    if (running_ && i == next_) {
      // A task that takes longer than expected is about to end.
      part -= std::chrono::duration_cast<Duration>(now - taskStarted_);
      part = part < Duration{0} ? Duration{0} : part;
    }
    left += part;
  }
  times.Left = left;
  return times;
}

std::string ClockText(std::chrono::milliseconds duration, bool roundUp) {
  using namespace std::chrono;
  duration = duration < milliseconds{0} ? milliseconds{0} : duration;
  const seconds whole = roundUp ? ceil<seconds>(duration) : floor<seconds>(duration);
  const long long total = whole.count();
  std::array<char, 32> text{};
  const long long hours = total / 3600;
  const int length =
      hours > 0 ? std::snprintf(text.data(), text.size(), "%lld:%02lld:%02lld", hours,
                                total / 60 % 60, total % 60)
                : std::snprintf(text.data(), text.size(), "%lld:%02lld", total / 60, total % 60);
  return std::string(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

}  // namespace velmora
