// A log view's lines on their way into its text control, free of any toolkit: a view derives
// from LogFeed, gives it a single-shot timer that calls Tick, and moves one slice at a time into
// its control.
//
// The lines wait in LogSlices. A line waits up to GatherDelay for the lines that follow it, so
// that lines arriving together go into the control with one insertion: an editor lays out again
// what an insertion touches, so a few lines at a time would cost a layout for nearly each of
// them. A line of a slice or more has nothing to wait for. Each turn of the timer moves slices
// until nothing waits or TickBudget is spent, so that the event loop runs between turns, and
// starts the timer again at once while lines still wait.
//
// A view whose control is hidden holds the feed: lines then only wait, since an editor lays
// out every insertion whether it is shown or not, and for short tasks that layout was most of
// what a task cost the window. Released, what waits goes in as above, within the budget.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui/log_slices.h"
#include "ui/view_changes.h"

namespace velmora {

class LogFeed {
 public:
  static constexpr std::chrono::milliseconds TickBudget{10};
  static constexpr std::chrono::milliseconds GatherDelay{30};
  // The most that waits: once twice that waits (a hidden log area under a chatty task), the
  // oldest goes, as the control would drop it anyway.
  static constexpr std::size_t WaitingBytes = std::size_t{4} << 20U;

  virtual ~LogFeed() = default;
  LogFeed(const LogFeed&) = delete;
  LogFeed& operator=(const LogFeed&) = delete;

  // Drops what waits and empties the control.
  void Clear();
  // Appends `text` as the next line (its own line breaks start further lines).
  void AppendLine(std::string text);
  // Whether lines still wait to be shown.
  bool Pending() const { return slices_.Pending(); }
  // The line still being written: shown after every line appended so far, until a line comes
  // (which ends it) or another open line takes its place; empty for none.
  void SetOpenLine(std::string_view text);
  // What a frame of the window's changes asks of the log area.
  void Draw(ViewChanges& changes);
  // Shows everything still waiting, at once, held or not.
  void Flush();
  // Held, lines wait until released; releasing starts moving them at once.
  void SetHeld(bool held);
  bool Held() const { return held_; }

 protected:
  // `sliceBytes`: the most input one slice takes.
  explicit LogFeed(LogSlices::Breaks breaks, std::size_t sliceBytes = LogSlices::SliceBytes)
      : slices_(breaks, sliceBytes) {}

  // The timer's turn: the view calls it when its timer fires.
  void Tick();

 private:
  // Starts the view's timer, or starts it again, to call Tick once after `delay`.
  virtual void StartTimer(std::chrono::milliseconds delay) = 0;
  virtual void StopTimer() = 0;
  // Moves the next slice of `slices`, which has lines waiting, to the control's end.
  virtual void MoveOneSlice(LogSlices& slices) = 0;
  // Empties the control; nothing waits any more.
  virtual void ClearControl() = 0;
  // Puts the open line at the control's end, after a line break when `afterBreak`.
  virtual void ShowOpenLine(std::string_view text, bool afterBreak) = 0;
  // Takes back what ShowOpenLine put in, which is still at the control's end.
  virtual void RemoveOpenLine() = 0;

  // Shows the open line once nothing waits before it.
  void ShowOpenLineWhenDue();
  void TakeBackOpenLine();

  void Start(std::chrono::milliseconds delay);
  void Stop();

  LogSlices slices_;
  bool timerRunning_ = false;
  bool held_ = false;
  std::string open_;  // valid UTF-8
  bool openShown_ = false;
};

}  // namespace velmora
