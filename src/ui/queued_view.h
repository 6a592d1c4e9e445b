// A window's side of IProgressView over a ViewChangeQueue (ui/view_changes.h), shared by the
// windows: each setter is recorded, and drawn at once when it comes on the window's thread, or
// left for that thread when it comes from the worker, whose first change asks for it. What the
// controller reads back (the bar's position, whether the log area shows) is kept here, since
// the worker may not read the controls.
//
// A window draws the changes (Draw), asks its thread from another (AskForChanges, for
// instance by a posted message), shows or hides its log area (ShowLog) and ends its loop
// (EndProgram). Its thread calls DrawAsked when asked, then DrawFrameEnd once a display frame
// until that finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "run/live_lines.h"
#include "run/progress_view.h"
#include "ui/view_changes.h"

namespace velmora {

// The most draws of the worker's changes a second. A progress window gains nothing from more:
// a caption that changes faster cannot be read, and every frame's paint takes CPU time from the
// commands the run is waiting for (a 1000-task run of /bin/true on an X server took 2-3% less
// wall time at 30 than at 60).
inline constexpr int MostFramesPerSecond = 30;

// Milliseconds between two draws on a display that refreshes `refreshRate` times a second (0
// or less when it does not tell, taken as 60): one refresh, at most MostFramesPerSecond a second.
int FramePeriodMs(double refreshRate);

// The most of one task's output a window's log area is given, and the most of the log's lines
// that wait for the window's thread (twice that at the most before the oldest go): a log area
// holds less (ui/log_feed.h), so that more would only push out what came before.
inline constexpr std::size_t LogOutputBound = std::size_t{8} << 20U;

class QueuedView : public IProgressView {
 public:
  void SetCaption(const std::string& text) override;
  void SetMainCaption(const std::string& text) override;
  void SetCurrentTaskCaption(const std::string& text) override;
  void ClearLog() override;
  void AppendLog(std::string text) override;
  // Turned into display lines as they come, on the calling thread.
  void AppendLiveOutput(OutputStream stream, std::string_view bytes) override;
  void EndLiveOutput() override;
  // LogOutputBound: a log area holds no more.
  std::uint64_t OutputKept() const override { return LogOutputBound; }
  bool LogVisible() const override { return logVisible_; }
  // From the window's own keys, after what waits is drawn; from the worker (the run's end
  // keeping the window open), in its turn with the other changes.
  void SetLogVisible(bool visible) override;
  void SetProgressMin(int value) override;
  void SetProgressMax(int value) override;
  void SetProgressPosition(int value) override;
  int ProgressPosition() const override { return progressPosition_; }
  // The range the controller set last. Like the position, it is set by the worker's events:
  // read it from another thread only under the hand-over's lock.
  int ProgressMaximum() const { return progressMax_; }
  void RequestClose() override;
  // On the worker, during its events: the window goes on drawing meanwhile, and its own calls
  // into the controller wait for the pause's end.
  void Pause(int milliseconds) override;
  void ShowTaskFailed() override;
  void ShowRunEnd(const RunEnd& end) override;

 protected:
  // Made on the window's thread; the log area is hidden at first.
  QueuedView() = default;

  // The window's thread, asked: draws what waits.
  void DrawAsked() { DrawChanges(changes_.Take()); }
  // The window's thread, at a frame's end: draws what came during the frame; false when
  // nothing did, and the next change asks again.
  bool DrawFrameEnd();

 private:
  // Draws `changes` on the window's thread.
  virtual void Draw(ViewChanges changes) = 0;
  // From another thread: asks the window's thread to call DrawAsked soon.
  virtual void AskForChanges() = 0;
  virtual void ShowLog(bool visible) = 0;
  // Draw, then the log area shown or hidden as the changes ask.
  void DrawChanges(ViewChanges changes);

  // Appends `line` to the lines that wait, the oldest going once too many wait.
  static void AddLogLine(ViewChanges& changes, std::string line);
  // The lines LiveLines ended, each with its '\n', as one log line of several: the log puts
  // the last break itself.
  static void AddLiveLines(ViewChanges& changes, std::string lines);

  template <typename Change>
  void Record(Change&& change) {
    if (std::this_thread::get_id() == windowThread_) {
      changes_.Record(std::forward<Change>(change));
      DrawChanges(changes_.Take());
    } else if (changes_.RecordAndAsk(std::forward<Change>(change))) {
      AskForChanges();
    }
  }

  const std::thread::id windowThread_ = std::this_thread::get_id();
  ViewChangeQueue changes_;
  LiveLines live_;  // changed only inside Record, under the queue's lock
  int progressMin_ = 0;
  int progressMax_ = 100;
  int progressPosition_ = 0;
  bool logVisible_ = false;
};

}  // namespace velmora
