#include "ui/log_feed.h"

#include <utility>

namespace velmora {

void LogFeed::Clear() {
  slices_.Clear();
  StopTimer();
}

void LogFeed::AppendLine(std::string text) {
  if (slices_.Append(std::move(text))) {
    StartTimer(std::chrono::milliseconds(0));
  } else if (!timerRunning_) {
    StartTimer(GatherDelay);
  }
}

void LogFeed::Flush() {
  while (slices_.Pending()) {
    view_.MoveOneSlice(slices_);
  }
  StopTimer();
}

void LogFeed::Tick() {
  timerRunning_ = false;
  const auto start = std::chrono::steady_clock::now();
  while (slices_.Pending()) {
    view_.MoveOneSlice(slices_);
    if (std::chrono::steady_clock::now() - start >= TickBudget) {
      break;
    }
  }
  if (slices_.Pending()) {
    StartTimer(std::chrono::milliseconds(0));
  }
}

void LogFeed::StartTimer(std::chrono::milliseconds delay) {
  view_.StartTimer(delay);
  timerRunning_ = true;
}

void LogFeed::StopTimer() {
  if (timerRunning_) {
    view_.StopTimer();
    timerRunning_ = false;
  }
}

}  // namespace velmora
