#include "ui/log_feed.h"

#include <utility>

namespace velmora {

void LogFeed::Clear() {
  slices_.Clear();
  Stop();
  ClearControl();
}

void LogFeed::AppendLine(std::string text) {
  const bool whole = slices_.Append(std::move(text));
  if (held_) {
    return;
  }
  if (whole) {
    Start(std::chrono::milliseconds(0));
  } else if (!timerRunning_) {
    Start(GatherDelay);
  }
}

void LogFeed::Flush() {
  while (slices_.Pending()) {
    MoveOneSlice(slices_);
  }
  Stop();
}

void LogFeed::SetHeld(bool held) {
  if (held == held_) {
    return;
  }
  held_ = held;
  if (held) {
    Stop();
  } else if (slices_.Pending()) {
    Start(std::chrono::milliseconds(0));
  }
}

void LogFeed::Tick() {
  timerRunning_ = false;
  // A turn that was on its way when the feed was held.
  if (held_) {
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  while (slices_.Pending()) {
    MoveOneSlice(slices_);
    if (std::chrono::steady_clock::now() - start >= TickBudget) {
      break;
    }
  }
  if (slices_.Pending()) {
    Start(std::chrono::milliseconds(0));
  }
}

void LogFeed::Start(std::chrono::milliseconds delay) {
  StartTimer(delay);
  timerRunning_ = true;
}

void LogFeed::Stop() {
  if (timerRunning_) {
    StopTimer();
    timerRunning_ = false;
  }
}

}  // namespace velmora
