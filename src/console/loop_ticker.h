// The console loops' ticker: when the next tick is due, for the loop's wait, and the tick once
// it is. On the loop's thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

class LoopTicker {
 public:
  // The first tick comes one period after the start; a second start replaces the ticker.
  void Start(std::chrono::milliseconds period, std::function<void()> tick);
  void Stop() { tick_ = nullptr; }

  // Milliseconds until the next tick (0 when it is due); none without a ticker.
  std::optional<int> TimeOut() const;
  // Calls the tick when it is due.
  void RunDue();

 private:
  using Clock = std::chrono::steady_clock;

  std::function<void()> tick_;
  std::chrono::milliseconds period_{0};
  Clock::time_point next_;
};

}  // namespace velmora
