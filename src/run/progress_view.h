// What RunController asks of the form that draws it: the view, the standard error box and the
// keyboard state of a key-down. A form (or the console's stand-in for one) implements these
// without knowing anything of the document or the worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "exec/output_stream.h"
#include "run/run_summary.h"

namespace velmora {

// How the run ended, once its walk is over (or an early end has stopped it).
struct RunEnd {
  std::string Title;  // the document's "title"
  TaskCounts Counts;
  std::chrono::milliseconds Elapsed{0};
  // The walk went through the whole list, whatever the tasks' outcomes.
  bool Completed = false;
  // The document or the command line asked for a desktop notification.
  bool Notify = false;

  // A task failed or the walk stopped short.
  bool WentWrong() const { return Counts.Failed != 0 || !Completed; }
  // What a notification of the end says: the title ("Velmora" when the document has none)
  // over the summary.
  std::string NoticeTitle() const { return Title.empty() ? std::string("Velmora") : Title; }
  std::string Summary() const { return RunSummaryText(Counts); }
};

// What the controller needs from its form. Every call comes from inside RunController's own calls
// (its Form* events, Show, Interrupt, Terminate, the worker's events), one at a time: on the
// main thread, or, where the hand-over is a LockedHandOver, the worker's events on the worker
// while the form's lock is held. A form whose toolkit draws only on the main thread then keeps
// what they ask for until that thread draws it.
class IProgressView {
 public:
  virtual ~IProgressView() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetMainCaption(const std::string& text) = 0;
  virtual void SetCurrentTaskCaption(const std::string& text) = 0;
  virtual void ClearLog() = 0;
  // One line (or several, at its line breaks) appended at the end of the log area.
  virtual void AppendLog(std::string text) = 0;
  // The live mode's output of the running task: a piece of what it wrote on `stream`, as it
  // came, to follow the lines appended so far. A display shows it as lines (run/live_lines.h),
  // a file or a pipe gets the bytes as written. Nothing by default: a view without a log.
  virtual void AppendLiveOutput(OutputStream /*stream*/, std::string_view /*bytes*/) {}
  // The running task's output has ended: a line it left open is ended, so that the next line
  // appended starts a line of its own.
  virtual void EndLiveOutput() {}
  // How much of a task's output the log keeps: all of it by default; less for a log area with
  // a bound, since more would only push out what came before; none for a view that shows no
  // output (--console). What it does not keep need not be held for it.
  virtual std::uint64_t OutputKept() const { return std::numeric_limits<std::uint64_t>::max(); }
  virtual bool LogVisible() const = 0;
  virtual void SetLogVisible(bool visible) = 0;
  virtual void SetProgressMin(int value) = 0;
  virtual void SetProgressMax(int value) = 0;
  virtual void SetProgressPosition(int value) = 0;
  virtual int ProgressPosition() const = 0;
  // Asks the window to close; the answer comes from FormCloseQuery. Must be queued: it comes
  // during FormCreate and from inside the worker's events and Interrupt, so the close may not
  // re-enter RunController before the loop is back.
  virtual void RequestClose() = 0;
  // Blocks the thread the call comes on.
  virtual void Pause(int milliseconds) = 0;
  // Ends the application's message loop (the error box's choice to end the program, a
  // termination). Must be queued as well: it comes from inside Show and Terminate and must not
  // re-enter them.
  virtual void EndProgram() = 0;
  // A task has failed: what shows the progress outside the window (a taskbar button, a
  // launcher's entry) shows it as an error from now on. Nothing by default.
  virtual void ShowTaskFailed() {}
  // The run is over: the view may tell it (a last status line, a notification, the taskbar's
  // last state). Nothing by default.
  virtual void ShowRunEnd(const RunEnd& end) { static_cast<void>(end); }
};

// The standard error box: shows the message, returns true to ignore the error and go on,
// false to end the program.
class IErrorBox {
 public:
  virtual ~IErrorBox() = default;
  virtual bool IgnoreError(const std::string& message) = 0;
  // Closes the box while it is showing (from inside its own loop), as the choice to end the
  // program; does nothing otherwise, and a box without a loop of its own needs nothing here.
  virtual void Dismiss() {}
};

// The keyboard and mouse state of a key-down.
enum class ShiftKey : std::uint8_t {
  Shift = 1,
  Ctrl = 2,
  Alt = 4,
  Meta = 8,
  // Anything else held: a mouse button, for instance.
  Other = 16,
};
using ShiftState = std::uint8_t;
constexpr ShiftState operator|(ShiftKey a, ShiftKey b) {
  return static_cast<ShiftState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr ShiftState operator|(ShiftState a, ShiftKey b) {
  return static_cast<ShiftState>(a | static_cast<unsigned>(b));
}

}  // namespace velmora
