#include "console/loop_ticker.h"

#include <utility>

namespace velmora {

void LoopTicker::Start(std::chrono::milliseconds period, std::function<void()> tick) {
  tick_ = std::move(tick);
  period_ = period;
  next_ = Clock::now() + period;
}

std::optional<int> LoopTicker::TimeOut() const {
  if (!tick_) {
    return std::nullopt;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_ - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void LoopTicker::RunDue() {
  if (!tick_ || Clock::now() < next_) {
    return;
  }
  // From now, not from the missed time: a loop held up does not tick several times at once.
  next_ = Clock::now() + period_;
  // A copy: the tick may stop or replace the ticker.
  const std::function<void()> tick = tick_;
  tick();
}

}  // namespace velmora
