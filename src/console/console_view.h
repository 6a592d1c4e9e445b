// The progress window's view for a run without a window: what RunController draws becomes lines on
// standard output. In the Progress mode a task's start prints "[N/M] description" (N the
// progress step, M the progress maximum) and a failure its "EXCEPTION : " line. On a terminal
// it is a status line instead, "[N/M] [bar]  P%  elapsed  ~left  description" (StatusLine),
// rewritten in place as the run goes: at each task's start and, while a task runs, on the
// loop's ticker, which redraws it when its text has changed (the elapsed time ticks once a
// second) and at most twice a tick. In the Log mode
// every line of the log area is printed, as the log area would show it (CR LF as a line end);
// the live mode's output of a task goes there as it comes: as written to a file or a pipe, as
// display lines on a terminal (escape sequences removed, a CR rewriting the line in place).
//
// RunController tells the view nothing about a task's outcome beyond the log lines, and a command's
// output may hold any text, "EXCEPTION : " included. The view therefore follows the order in
// which the controller writes a task's lines (run/task_log_lines.h) and takes as a failure only
// a line that comes where a failure can come.
//
// A failed write (a reader that went away) stops the output, not the run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_mode.h"
#include "run/live_lines.h"
#include "run/progress_view.h"
#include "run/run_estimate.h"
#include "streams/output_sink.h"

namespace velmora {

// The event loop that the console view lives in.
class IConsoleLoop {
 public:
  virtual ~IConsoleLoop() = default;
  // Runs `operation` on the loop's thread when the loop next turns (posted before the loop
  // runs, it waits for it).
  virtual void Post(std::function<void()> operation) = 0;
  // Ends the loop when it next turns.
  virtual void Quit() = 0;
  // Calls `tick` on the loop's thread every `period` until StopTicker; one ticker at a time.
  virtual void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) = 0;
  virtual void StopTicker() = 0;
};

// How often the status line is looked at while a task runs.
inline constexpr std::chrono::milliseconds StatusTickPeriod{500};

class ConsoleView final : public IProgressView {
 public:
  // `terminal`: `output` is a terminal `width` columns wide. `mode` is not None.
  ConsoleView(ConsoleMode mode, std::shared_ptr<OutputSink> output, bool terminal, int width,
              IConsoleLoop& loop);
  ~ConsoleView() override;
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

  // What a close request asks once the loop turns: true when the close is allowed, which
  // then ends the loop. Until it is set every close is allowed.
  void SetCloseQuery(std::function<bool()> closeQuery) { closeQuery_ = std::move(closeQuery); }
  // Where the status line's times come from (RunController::Times); without it the status line is
  // "[N/M] description".
  void SetRunTimes(std::function<std::optional<RunTimes>()> runTimes) {
    runTimes_ = std::move(runTimes);
  }
  // Ends a status line left on the terminal, so that what comes next (a line on standard
  // error, the shell's prompt) starts on a line of its own.
  void EndStatusLine();
  // While a task has the terminal (lent as a shell gives its foreground job the terminal), the
  // status line is ended and not drawn, so that what the task writes and reads there stands
  // alone; once the terminal is back, the line is drawn again.
  void SetTerminalLent(bool lent);
  bool OutputFailed() const { return outputFailed_; }
  // The run's end as the controller told it, once it has.
  const std::optional<RunEnd>& End() const { return end_; }

  void SetCaption(const std::string& text) override;
  void SetMainCaption(const std::string& text) override;
  void SetCurrentTaskCaption(const std::string& text) override;
  void ClearLog() override;
  void AppendLog(std::string text) override;
  void AppendLiveOutput(OutputStream stream, std::string_view bytes) override;
  void EndLiveOutput() override;
  // All of it with --console=log, none with --console.
  std::uint64_t OutputKept() const override;
  bool LogVisible() const override;
  void SetLogVisible(bool visible) override;
  void SetProgressMin(int value) override;
  void SetProgressMax(int value) override;
  void SetProgressPosition(int value) override;
  int ProgressPosition() const override;
  void RequestClose() override;
  void Pause(int milliseconds) override;
  void EndProgram() override;
  // Keeps `end` (End); on a terminal, the status line's last draw: "[N/M] [bar]  P%  total
  // time  summary" (RunEndLine), ended there.
  void ShowRunEnd(const RunEnd& end) override;

 private:
  // Where the lines of the task that runs have got to.
  enum class TaskStage { Heading, AwaitResult, AwaitHeader, AwaitOutput, AfterOutput };

  void ShowTaskStart();
  void ShowFailure(std::string text);
  // The status line as it stands now, fitted to the terminal.
  std::string CurrentStatusLine();
  // Draws `line` unless it is on the terminal already.
  void DrawStatusLine(const std::string& line);
  void Tick();
  void Write(std::string_view text);
  // A task's live output on the terminal: the open line, which what comes next draws over, and
  // the lines ended, each with its '\n'.
  void WriteLiveLine(const std::string& line);
  void WriteLiveLines(const std::string& lines);

  ConsoleMode mode_;
  std::shared_ptr<OutputSink> output_;
  bool terminal_;
  int width_;
  IConsoleLoop& loop_;
  std::function<bool()> closeQuery_;
  std::function<std::optional<RunTimes>()> runTimes_;

  std::string currentTask_;
  int progressMax_ = 0;
  int progressPosition_ = 0;
  TaskStage stage_ = TaskStage::Heading;
  int headingLines_ = 0;
  bool statusOpen_ = false;
  bool outputFailed_ = false;
  bool ticking_ = false;
  bool drawnSinceTick_ = false;
  bool pending_ = false;   // a task's start not drawn yet
  bool lent_ = false;      // a task has the terminal
  std::string drawnLine_;  // the status line on the terminal
  std::optional<RunTimes> lastTimes_;
  int lastTimesStep_ = 0;  // the task lastTimes_ were read for
  bool ended_ = false;     // the run's end is drawn
  std::optional<RunEnd> end_;
  LiveLines live_;
  bool liveOpenDrawn_ = false;  // the terminal's line is the live output's open line
  std::string liveOpenLine_;    // as drawn
  bool liveLineOpen_ = false;   // raw live output since the task started, not ended by a '\n'
};

// The error box of a run without a window. RunController has printed the message on the error
// output already; nobody is there to answer, so the choice is always to end the program.
class ConsoleErrorBox final : public IErrorBox {
 public:
  bool IgnoreError(const std::string& message) override;
};

// The "[N/M] description" line of a task, on one line (the description's line breaks become
// blanks).
std::string TaskStartLine(int step, int maximum, std::string_view description);

// The status line of task `step` of `maximum` on a terminal of `columns` columns:
// "[N/M] [###.......]  P%  m:ss  ~m:ss  description", the bar and P the share of the run done
// (by time once there is an estimate, by tasks before), then the elapsed time and the time
// left ("~?:??" while there is no estimate). The description is on one line, its control
// characters as blanks, and elided with "…" to fit; a terminal too narrow for the rest gets
// the line's start. Without `times`, "[N/M] description", fitted as well.
std::string StatusLine(int step, int maximum, std::string_view description,
                       const std::optional<RunTimes>& times, std::size_t columns);

// The status line's last draw, at the run's end: "[N/M] [##########] 100%  m:ss  summary",
// the bar full when the walk went through the list, else filled by the tasks that ended; the
// time the run's whole; the summary RunSummaryText's, fitted as StatusLine fits its description.
std::string RunEndLine(int step, int maximum, const RunEnd& end, std::size_t columns);

// `text` with CR LF turned into LF and a line end after it: the lines the log area shows.
std::string AsPrintedLines(std::string text);

// The start of the UTF-8 `text` that takes at most `columns` terminal columns (Utf8Columns),
// cut between characters.
std::string FitToColumns(std::string text, std::size_t columns);

}  // namespace velmora
