#include "ui/log_feed.h"

#include <utility>

#include "base/utf8_text.h"

namespace velmora {

void LogFeed::Clear() {
  slices_.Clear();
  Stop();
  ClearControl();
  open_.clear();
  openShown_ = false;
}

void LogFeed::AppendLine(std::string text) {
  TakeBackOpenLine();
  open_.clear();
  const bool whole = slices_.Append(std::move(text));
  if (slices_.PendingBytes() > 2 * WaitingBytes) {
    slices_.DropOldest(WaitingBytes);
  }
  if (held_) {
    return;
  }
  if (whole) {
    Start(std::chrono::milliseconds(0));
  } else if (!timerRunning_) {
    Start(GatherDelay);
  }
}

void LogFeed::SetOpenLine(std::string_view text) {
  std::string repaired = RepairUtf8(text);
  if (repaired == open_) {
    return;
  }
  TakeBackOpenLine();
  open_ = std::move(repaired);
  if (!held_ && !slices_.Pending()) {
    ShowOpenLineWhenDue();
  }
}

void LogFeed::Draw(ViewChanges& changes) {
  if (changes.LogCleared) {
    Clear();
  }
  for (std::string& line : changes.LogLines) {
    AppendLine(std::move(line));
  }
  if (changes.LogOpenLine) {
    SetOpenLine(*changes.LogOpenLine);
  }
}

void LogFeed::ShowOpenLineWhenDue() {
  if (!openShown_ && !open_.empty() && !slices_.Pending()) {
    ShowOpenLine(open_, !slices_.ControlEmpty());
    openShown_ = true;
  }
}

void LogFeed::TakeBackOpenLine() {
  if (openShown_) {
    RemoveOpenLine();
    openShown_ = false;
  }
}

void LogFeed::Flush() {
  while (slices_.Pending()) {
    MoveOneSlice(slices_);
  }
  Stop();
  ShowOpenLineWhenDue();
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
  } else {
    ShowOpenLineWhenDue();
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
  } else {
    ShowOpenLineWhenDue();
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
