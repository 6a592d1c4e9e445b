#include "console/console_view.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "base/utf8_text.h"
#include "logging/log_setup.h"
#include "run/run_summary.h"
#include "run/task_log_lines.h"

namespace velmora {

namespace {

constexpr std::size_t BarWidth = 10;
constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

// The description on one line: each line break (CR LF, CR or LF) a blank; on a terminal also
// every other control character, which would move its cursor or start an escape sequence.
std::string OneLine(std::string_view description, bool terminal) {
  std::string line;
  line.reserve(description.size());
  for (std::size_t i = 0; i < description.size(); ++i) {
    const char c = description[i];
    if (c == '\r' && i + 1 < description.size() && description[i + 1] == '\n') {
      continue;
    }
    const bool control = static_cast<unsigned char>(c) < 0x20U || c == '\x7F';
    line += c == '\r' || c == '\n' || (terminal && control) ? ' ' : c;
  }
  return line;
}

// Built by appending: GCC 12 at -O3 takes a text put before a temporary for an overlapping copy.
std::string StepText(int step, int maximum) {
  std::string text = "[";
  text += std::to_string(step);
  text += '/';
  text += std::to_string(maximum);
  text += "] ";
  return text;
}

// "[###.......]  P%  ": the bar and the share `done` of the run (0 to 1, clamped), rounded
// down.
std::string BarText(double done) {
  done = std::clamp(done, 0.0, 1.0);
  const auto filled = static_cast<std::size_t>(done * BarWidth);
  std::string percent = std::to_string(static_cast<int>(done * 100)) + "%";
  percent.insert(0, 4 - percent.size(), ' ');
  std::string text = "[";
  text.append(filled, '#');
  text.append(BarWidth - filled, '.');
  text += "] ";
  text += percent;
  text += "  ";
  return text;
}

// `head` then `text` in `columns`: the text elided with "…" to fit, the line's start alone
// when the head does not leave room.
std::string FittedLine(std::string head, std::string text, std::size_t columns) {
  const std::size_t headColumns = Utf8Columns(head);
  if (headColumns >= columns) {
    return FitToColumns(head + text, columns);
  }
  const std::size_t room = columns - headColumns;
  if (Utf8Columns(text) > room) {
    text = FitToColumns(std::move(text), room - 1);
    text += Ellipsis;
  }
  return head + text;
}

}  // namespace

std::string TaskStartLine(int step, int maximum, std::string_view description) {
  return StepText(step, maximum) + OneLine(description, false);
}

std::string StatusLine(int step, int maximum, std::string_view description,
                       const std::optional<RunTimes>& times, std::size_t columns) {
  std::string head = StepText(step, maximum);
  if (times) {
    double done = maximum > 0 ? static_cast<double>(step - 1) / maximum : 0.0;
    if (times->Left) {
      const auto total = times->Elapsed + *times->Left;
      done = total.count() > 0
                 ? static_cast<double>(times->Elapsed.count()) / static_cast<double>(total.count())
                 : 0.0;
    }
    head += BarText(done);
    head += ClockText(times->Elapsed);
    head += "  ~";
    head += times->Left ? ClockText(*times->Left, true) : std::string("?:??");
    head += "  ";
  }
  return FittedLine(std::move(head), OneLine(description, true), columns);
}

std::string RunEndLine(int step, int maximum, const RunEnd& end, std::size_t columns) {
  const std::size_t ended = end.Counts.Succeeded + end.Counts.Failed + end.Counts.Stopped;
  double done = 1.0;
  if (!end.Completed) {
    done = end.Counts.Tasks > 0 ? static_cast<double>(ended) / static_cast<double>(end.Counts.Tasks)
                                : 0.0;
  }
  std::string head = StepText(step, maximum) + BarText(done);
  head += ClockText(end.Elapsed);
  head += "  ";
  return FittedLine(std::move(head), RunSummaryText(end.Counts), columns);
}

std::string AsPrintedLines(std::string text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    }
    text[kept++] = text[i];
  }
  text.resize(kept);
  text += '\n';
  return text;
}

std::string FitToColumns(std::string text, std::size_t columns) {
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Cell cell = CellAt(text, at);
    if (used + cell.Columns > columns) {
      text.resize(at);
      break;
    }
    used += cell.Columns;
    at += cell.Length;
  }
  return text;
}

ConsoleView::ConsoleView(ConsoleMode mode, std::shared_ptr<OutputSink> output, bool terminal,
                         int width, IConsoleLoop& loop)
    : mode_(mode), output_(std::move(output)), terminal_(terminal), width_(width), loop_(loop) {}

ConsoleView::~ConsoleView() {
  if (ticking_) {
    loop_.StopTicker();
  }
}

void ConsoleView::EndStatusLine() {
  if (!statusOpen_) {
    return;
  }
  statusOpen_ = false;
  // While the terminal is lent the line was ended already.
  if (lent_) {
    return;
  }
  // The line of a task that started since the last draw, so that it stays above what follows.
  if (pending_) {
    DrawStatusLine(CurrentStatusLine());
  }
  drawnLine_.clear();
  Write("\n");
}

void ConsoleView::SetTerminalLent(bool lent) {
  if (lent == lent_) {
    return;
  }
  if (lent) {
    // Drawn first, so that the task's own lines come under its status line.
    const bool open = statusOpen_;
    EndStatusLine();
    lent_ = true;
    statusOpen_ = open;
    return;
  }
  lent_ = false;
  if (statusOpen_) {
    DrawStatusLine(CurrentStatusLine());
  }
}

void ConsoleView::SetCaption(const std::string& /*text*/) {}

void ConsoleView::SetMainCaption(const std::string& /*text*/) {}

void ConsoleView::SetCurrentTaskCaption(const std::string& text) {
  currentTask_ = text;
}

void ConsoleView::ClearLog() {}

void ConsoleView::AppendLog(std::string text) {
  if (mode_ == ConsoleMode::Log) {
    Write(AsPrintedLines(std::move(text)));
    return;
  }
  switch (stage_) {
    case TaskStage::Heading:
      if (++headingLines_ == TaskHeadingLineCount) {
        stage_ = TaskStage::AwaitResult;
      }
      return;
    case TaskStage::AwaitResult:
      if (text == TaskDoneLine) {
        stage_ = TaskStage::AwaitHeader;
        return;
      }
      break;
    case TaskStage::AwaitHeader:
      if (text == TaskResultHeaderLine) {
        stage_ = TaskStage::AwaitOutput;
        return;
      }
      break;
    case TaskStage::AwaitOutput:
      stage_ = TaskStage::AfterOutput;
      return;
    case TaskStage::AfterOutput:
      break;
  }
  stage_ = TaskStage::AfterOutput;
  ShowFailure(std::move(text));
}

void ConsoleView::AppendLiveOutput(OutputStream stream, std::string_view bytes) {
  if (mode_ != ConsoleMode::Log || bytes.empty()) {
    return;
  }
  if (!terminal_) {
    Write(bytes);
    liveLineOpen_ = bytes.back() != '\n';
    return;
  }
  std::string lines;
  live_.Feed(stream, bytes, lines);
  WriteLiveLines(lines);
  if (const std::optional<std::string> open = live_.Open()) {
    WriteLiveLine(*open);
  }
}

void ConsoleView::EndLiveOutput() {
  if (mode_ != ConsoleMode::Log) {
    return;
  }
  std::string lines;
  live_.End(lines);
  WriteLiveLines(lines);
  // The next line of the log starts a line of its own, as it would after a whole output.
  if (liveLineOpen_) {
    Write("\n");
  }
  liveLineOpen_ = false;
}

void ConsoleView::WriteLiveLine(const std::string& line) {
  // Within the width, so that the CR that redraws it goes back to its start.
  const std::size_t columns = width_ > 1 ? static_cast<std::size_t>(width_ - 1) : 1;
  std::string shown = FitToColumns(line, columns);
  if (liveOpenDrawn_ && shown == liveOpenLine_) {
    return;
  }
  // Appended: GCC 12 at -O3 takes a text put before a temporary for an overlapping copy.
  std::string text = "\r";
  text += shown;
  text += "\x1B[K";
  Write(text);
  liveOpenDrawn_ = true;
  liveOpenLine_ = std::move(shown);
}

void ConsoleView::WriteLiveLines(const std::string& lines) {
  if (lines.empty()) {
    return;
  }
  // The first of them over the open line, which they end.
  if (liveOpenDrawn_) {
    const std::size_t firstEnd = lines.find('\n');
    std::string text = "\r";
    text.append(lines, 0, firstEnd);
    text += "\x1B[K";
    text.append(lines, firstEnd);
    Write(text);
  } else {
    Write(lines);
  }
  liveOpenDrawn_ = false;
  liveOpenLine_.clear();
}

std::uint64_t ConsoleView::OutputKept() const {
  return mode_ == ConsoleMode::Log ? IProgressView::OutputKept() : 0;
}

bool ConsoleView::LogVisible() const {
  return false;
}

void ConsoleView::SetLogVisible(bool /*visible*/) {}

void ConsoleView::SetProgressMin(int /*value*/) {}

void ConsoleView::SetProgressMax(int value) {
  progressMax_ = value;
}

void ConsoleView::SetProgressPosition(int value) {
  progressPosition_ = value;
  // Only a task's start steps the position; the creation sets it to 0.
  if (value > 0) {
    stage_ = TaskStage::Heading;
    headingLines_ = 0;
    ShowTaskStart();
  }
}

int ConsoleView::ProgressPosition() const {
  return progressPosition_;
}

void ConsoleView::RequestClose() {
  // Queued as the window's close is: one asked for while the run is set up waits for the loop.
  loop_.Post([this] {
    if (!closeQuery_ || closeQuery_()) {
      loop_.Quit();
    }
  });
}

void ConsoleView::Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ConsoleView::EndProgram() {
  loop_.Quit();
}

void ConsoleView::ShowTaskStart() {
  if (mode_ != ConsoleMode::Progress) {
    return;
  }
  if (!terminal_) {
    Write(TaskStartLine(progressPosition_, progressMax_, currentTask_) + '\n');
    return;
  }
  statusOpen_ = true;
  if (!ticking_) {
    ticking_ = true;
    loop_.StartTicker(StatusTickPeriod, [this] { Tick(); });
  }
  // Tasks that start in quick succession are drawn by the ticker, not each one; nor is their
  // line made, which asks the estimate over every task left.
  if (drawnSinceTick_) {
    pending_ = true;
    return;
  }
  DrawStatusLine(CurrentStatusLine());
}

std::string ConsoleView::CurrentStatusLine() {
  if (runTimes_) {
    // Once the task has ended there are no times: its line keeps the last ones read for it, and
    // a task drawn only after its end shows none rather than an earlier task's.
    if (std::optional<RunTimes> times = runTimes_()) {
      lastTimes_ = times;
      lastTimesStep_ = progressPosition_;
    } else if (lastTimesStep_ != progressPosition_) {
      lastTimes_.reset();
    }
  }
  // Two columns short of the width, so that the line never wraps.
  const std::size_t columns = width_ > 2 ? static_cast<std::size_t>(width_ - 2) : 0;
  return StatusLine(progressPosition_, progressMax_, currentTask_, lastTimes_, columns);
}

void ConsoleView::DrawStatusLine(const std::string& line) {
  if (lent_) {
    pending_ = true;
    return;
  }
  drawnSinceTick_ = true;
  pending_ = false;
  if (line == drawnLine_) {
    return;
  }
  // Blanks over the previous status line, then the new one with the cursor back at its start.
  Write(std::string(Utf8Columns(drawnLine_), ' ') + "\r" + line + "\r");
  drawnLine_ = line;
}

void ConsoleView::ShowRunEnd(const RunEnd& end) {
  end_ = end;
  // Only where a status line has shown: the run's end is its last draw.
  if (!ticking_ || ended_) {
    return;
  }
  ended_ = true;
  lent_ = false;
  statusOpen_ = true;
  const std::size_t columns = width_ > 2 ? static_cast<std::size_t>(width_ - 2) : 0;
  DrawStatusLine(RunEndLine(progressPosition_, progressMax_, end, columns));
  EndStatusLine();
}

void ConsoleView::Tick() {
  drawnSinceTick_ = false;
  if (statusOpen_) {
    DrawStatusLine(CurrentStatusLine());
  }
}

void ConsoleView::ShowFailure(std::string text) {
  EndStatusLine();
  Write(AsPrintedLines(std::move(text)));
}

void ConsoleView::Write(std::string_view text) {
  if (outputFailed_) {
    return;
  }
  try {
    output_->Write(text);
  } catch (const std::exception& error) {
    outputFailed_ = true;
    LogCaughtException(error, "console output");
  }
}

bool ConsoleErrorBox::IgnoreError(const std::string& /*message*/) {
  return false;
}

}  // namespace velmora
