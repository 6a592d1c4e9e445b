#include "console/console_view.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "base/utf8_text.h"
#include "logging/log_setup.h"
#include "run/task_log_lines.h"

namespace velmora {

std::string TaskStartLine(int step, int maximum, std::string_view description) {
  std::string line = "[";
  line += std::to_string(step);
  line += '/';
  line += std::to_string(maximum);
  line += "] ";
  line.reserve(line.size() + description.size());
  for (std::size_t i = 0; i < description.size(); ++i) {
    const char c = description[i];
    if (c == '\r' && i + 1 < description.size() && description[i + 1] == '\n') {
      continue;
    }
    line += c == '\r' || c == '\n' ? ' ' : c;
  }
  return line;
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
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) {
      continue;
    }
    if (characters++ == columns) {
      text.resize(i);
      break;
    }
  }
  return text;
}

ConsoleView::ConsoleView(ConsoleMode mode, std::shared_ptr<OutputSink> output, bool terminal,
                         int width, IConsoleLoop& loop)
    : mode_(mode), output_(std::move(output)), terminal_(terminal), width_(width), loop_(loop) {}

void ConsoleView::EndStatusLine() {
  if (statusOpen_) {
    statusOpen_ = false;
    Write("\n");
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
  std::string line = TaskStartLine(progressPosition_, progressMax_, currentTask_);
  if (!terminal_) {
    Write(line + '\n');
    return;
  }
  // Blanks over the previous status line, then the new one with the cursor back at its start.
  // Two columns short of the width, so that the line never wraps.
  const std::size_t columns = width_ > 2 ? static_cast<std::size_t>(width_ - 2) : 0;
  Write(std::string(columns, ' ') + "\r" + FitToColumns(std::move(line), columns) + "\r");
  statusOpen_ = true;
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
