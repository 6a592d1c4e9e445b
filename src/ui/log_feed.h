// When a log view moves its waiting lines into its text control, free of any toolkit.
//
// The lines wait in LogSlices. A line waits up to GatherDelay for the lines that follow it, so
// that lines arriving together go into the control with one insertion: an editor lays out again
// what an insertion touches, so a few lines at a time would cost a layout for nearly each of
// them. A line of a slice or more has nothing to wait for. Each turn of the view's timer moves
// slices until nothing waits or TickBudget is spent, so that the event loop runs between turns,
// and starts the timer again at once while lines still wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "ui/log_slices.h"

namespace velmora {

class LogFeed {
 public:
  static constexpr std::chrono::milliseconds TickBudget{10};
  static constexpr std::chrono::milliseconds GatherDelay{30};

  // What a view does for the feed, on the view's own thread.
  class IView {
   public:
    virtual ~IView() = default;
    // Starts the view's single-shot timer, or starts it again, to call Tick after `delay`.
    virtual void StartTimer(std::chrono::milliseconds delay) = 0;
    virtual void StopTimer() = 0;
    // Moves the next slice of `slices`, which has lines waiting, to the control's end.
    virtual void MoveOneSlice(LogSlices& slices) = 0;
  };

  // `view` must outlive this object. `sliceBytes`: the most input one slice takes.
  LogFeed(IView& view, LogSlices::Breaks breaks, std::size_t sliceBytes = LogSlices::SliceBytes)
      : view_(view), slices_(breaks, sliceBytes) {}

  // Drops what waits and stops the timer.
  void Clear();
  // Queues `text` as the next line and sees that the timer will move it.
  void AppendLine(std::string text);
  // Whether lines still wait to be shown.
  bool Pending() const { return slices_.Pending(); }
  // Moves everything still waiting, at once.
  void Flush();
  // The timer's turn: the view calls it when its timer fires.
  void Tick();

 private:
  void StartTimer(std::chrono::milliseconds delay);
  void StopTimer();

  IView& view_;
  LogSlices slices_;
  bool timerRunning_ = false;
};

}  // namespace velmora
