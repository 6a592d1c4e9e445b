// The progress window's view for a run without a window: what TVisMain draws becomes lines on
// standard output. In the Progress mode a task's start prints "[N/M] description" (N the
// progress step, M the progress maximum) and a failure its "EXCEPTION : " line; on a terminal
// the "[N/M]" line is a status line that the next task's rewrites in place. In the Log mode
// every line of the log area is printed, as the log area would show it (CR LF as a line end).
//
// TVisMain tells the view nothing about a task's outcome beyond the log lines, and a command's
// output may hold any text, "EXCEPTION : " included. The view therefore follows the order in
// which the behaviour writes a task's lines (run/task_log_lines.h) and takes as a failure only
// a line that comes where a failure can come.
//
// A failed write (a reader that went away) stops the output, not the run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console_mode.h"
#include "run/vismain_view.h"
#include "system/output_sink.h"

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
};

class ConsoleView final : public IVisMainView {
 public:
  // `terminal`: `output` is a terminal `width` columns wide. `mode` is not None.
  ConsoleView(ConsoleMode mode, std::shared_ptr<OutputSink> output, bool terminal, int width,
              IConsoleLoop& loop);

  // What a close request asks once the loop turns: true when the close is allowed, which
  // then ends the loop. Until it is set every close is allowed.
  void SetCloseQuery(std::function<bool()> closeQuery) { closeQuery_ = std::move(closeQuery); }
  // Ends a status line left on the terminal, so that what comes next (a line on standard
  // error, the shell's prompt) starts on a line of its own.
  void EndStatusLine();
  bool OutputFailed() const { return outputFailed_; }

  void SetCaption(const std::string& text) override;
  void SetMainCaption(const std::string& text) override;
  void SetCurrentTaskCaption(const std::string& text) override;
  void ClearLog() override;
  void AppendLog(std::string text) override;
  bool LogVisible() const override;
  void SetLogVisible(bool visible) override;
  void SetProgressMin(int value) override;
  void SetProgressMax(int value) override;
  void SetProgressPosition(int value) override;
  int ProgressPosition() const override;
  void RequestClose() override;
  void Pause(int milliseconds) override;
  void EndProgram() override;

 private:
  // Where the lines of the task that runs have got to.
  enum class TaskStage { Heading, AwaitResult, AwaitHeader, AwaitOutput, AfterOutput };

  void ShowTaskStart();
  void ShowFailure(std::string text);
  void Write(std::string_view text);

  ConsoleMode mode_;
  std::shared_ptr<OutputSink> output_;
  bool terminal_;
  int width_;
  IConsoleLoop& loop_;
  std::function<bool()> closeQuery_;

  std::string currentTask_;
  int progressMax_ = 0;
  int progressPosition_ = 0;
  TaskStage stage_ = TaskStage::Heading;
  int headingLines_ = 0;
  bool statusOpen_ = false;
  bool outputFailed_ = false;
};

// The error box of a run without a window. TVisMain has printed the message on the error
// output already; nobody is there to answer, so the choice is always to end the program.
class ConsoleErrorBox final : public IErrorBox {
 public:
  bool IgnoreError(const std::string& message) override;
};

// The "[N/M] description" line of a task, on one line (the description's line breaks become
// blanks).
std::string TaskStartLine(int step, int maximum, std::string_view description);

// `text` with CR LF turned into LF and a line end after it: the lines the log area shows.
std::string AsPrintedLines(std::string text);

// At most `columns` characters of the UTF-8 `text`, cut between characters.
std::string FitToColumns(std::string text, std::size_t columns);

}  // namespace velmora
