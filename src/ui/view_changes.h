// What the controller asks of a window, gathered until the window's thread draws it. The
// worker's events run on the worker (under the hand-over's lock), where no widget may be
// touched: their calls to the view are recorded here, and the window's thread takes them and
// draws them at most once a frame. A task of a short command then costs the window no wake-up
// of its own, and a thousand captions set within a frame are one caption drawn.
//
// The window's thread records its own calls too and draws them at once, with whatever waited,
// so that everything is drawn in the order it was asked for.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/progress_view.h"

namespace velmora {

// The latest of each setting, and the log lines in their order.
struct ViewChanges {
  std::optional<std::string> Caption;
  std::optional<std::string> MainCaption;
  std::optional<std::string> CurrentTaskCaption;
  std::optional<int> ProgressMin;
  std::optional<int> ProgressMax;
  std::optional<int> ProgressPosition;
  // The log area is emptied before LogLines go in.
  bool LogCleared = false;
  std::vector<std::string> LogLines;
  std::size_t LogBytes = 0;  // in LogLines
  // The line still being written, to show after LogLines ("": none); without a value the
  // open line stays as it is, unless lines come, which end it.
  std::optional<std::string> LogOpenLine;
  // Shown or hidden after the log lines went in.
  std::optional<bool> LogVisible;
  bool TaskFailed = false;
  std::optional<RunEnd> End;
  // Drawn after everything else.
  bool CloseRequested = false;

  bool Empty() const {
    return !Caption && !MainCaption && !CurrentTaskCaption && !ProgressMin && !ProgressMax &&
           !ProgressPosition && !LogCleared && LogLines.empty() && !LogOpenLine && !LogVisible &&
           !TaskFailed && !End && !CloseRequested;
  }
  // What the progress shown outside the window (a taskbar button, a launcher) follows.
  bool ProgressChanged() const {
    return ProgressMin || ProgressMax || ProgressPosition || TaskFailed;
  }
  void ClearLog() {
    LogCleared = true;
    LogLines.clear();
    LogBytes = 0;
    LogOpenLine.reset();
  }
};

class ViewChangeQueue {
 public:
  // Records a change from the window's thread, which takes it at once.
  template <typename Change>
  void Record(Change&& change) {
    const std::lock_guard lock(mutex_);
    std::forward<Change>(change)(changes_);
  }
  // Records a change from another thread. True when the window's thread must be woken to take
  // it: it has not been asked since a TakeOrRelease last found nothing, or the change asks for
  // the close, which never waits for a frame's end (the run is over, and a frame would only
  // keep the process up to a display frame longer).
  template <typename Change>
  [[nodiscard]] bool RecordAndAsk(Change&& change) {
    const std::lock_guard lock(mutex_);
    const bool closeWaited = changes_.CloseRequested;
    std::forward<Change>(change)(changes_);
    const bool closeCame = changes_.CloseRequested && !closeWaited;
    return !std::exchange(asked_, true) || closeCame;
  }
  // Takes what was recorded; the window's thread stays asked (drawing a frame, say).
  ViewChanges Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(changes_, {});
  }
  // Takes what was recorded, or, when nothing was, lets the next RecordAndAsk ask again.
  std::optional<ViewChanges> TakeOrRelease() {
    const std::lock_guard lock(mutex_);
    if (changes_.Empty()) {
      asked_ = false;
      return std::nullopt;
    }
    return std::exchange(changes_, {});
  }

 private:
  std::mutex mutex_;
  ViewChanges changes_;
  bool asked_ = false;
};

}  // namespace velmora
