#include "console_program/console_program.h"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/command_line.h"
#include "base/error_line.h"
#include "base/exit_status.h"
#include "console/console_loop.h"
#include "console/console_session.h"
#include "console/controlling_terminal.h"
#include "console/desktop_notification.h"
#include "run/run_end.h"
#include "run/task_command.h"
#include "startup/signal_answer.h"

namespace velmora {
namespace {

// The loop, or nothing once the reason it could not be made is written.
std::unique_ptr<ConsoleLoop> MakeConsoleLoop() {
  try {
    return std::make_unique<ConsoleLoop>();
  } catch (const std::exception& error) {
    WriteErrorLine(std::cerr, error.what());
    return nullptr;
  }
}

// For as long as the session lives: its status line paused while a task has the terminal, and
// a task's writes to the terminal guarded while that line shows there.
class TerminalPause {
 public:
  TerminalPause(ControllingTerminal* terminal, ConsoleSession& session, bool statusLine)
      : terminal_(terminal) {
    if (terminal_ != nullptr) {
      terminal_->SetLentChanged([&session](bool lent) { session.TerminalLent(lent); });
      terminal_->GuardWrites(statusLine);
    }
  }
  ~TerminalPause() {
    if (terminal_ != nullptr) {
      terminal_->SetLentChanged({});
      terminal_->GuardWrites(false);
    }
  }
  TerminalPause(const TerminalPause&) = delete;
  TerminalPause& operator=(const TerminalPause&) = delete;

 private:
  ControllingTerminal* terminal_;
};

}  // namespace

int RunConsoleProgram(ProgramStart& start, ConsoleMode mode) {
  const std::unique_ptr<ConsoleLoop> loop = MakeConsoleLoop();
  if (!loop) {
    return FailedExitStatus;
  }
  PrepareConsoleRunChildren();
  const std::shared_ptr<ControllingTerminal> terminal = ControllingTerminal::IfForeground();
  ConsoleOutput output = StandardConsoleOutput();
  const bool statusLine = output.Terminal && mode == ConsoleMode::Progress;
  ConsoleSession session(mode, ProcessArguments(), TaskCommandRunner(terminal), std::cerr, *loop,
                         std::move(output), StopTaskCommands);
  const TerminalPause pause(terminal.get(), session, statusLine);
  SignalWatch& watch = start.Signals();
  loop->Watch(watch.ReadyHandle(), [&watch, &session] { AnswerSignals(watch, session); });
  watch.Watched();
  session.Show();
  loop->Run();
  session.Finish();
  const int status = DecideExitStatus(session.Controller(), std::cerr);
  // Once the run has ended and its report is written: the wait for the desktop's answer
  // holds nothing up.
  if (const std::optional<RunEnd> end = session.EndToNotify()) {
    SendDesktopNotice(end->NoticeTitle(), end->Summary());
  }
  return status;
}

}  // namespace velmora
