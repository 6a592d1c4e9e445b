#include "console_program/console_program.h"

#include <exception>
#include <iostream>
#include <memory>

#include "base/command_line.h"
#include "base/error_line.h"
#include "base/exit_status.h"
#include "console/console_loop.h"
#include "console/console_session.h"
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

}  // namespace

int RunConsoleProgram(ProgramStart& start, ConsoleMode mode) {
  const std::unique_ptr<ConsoleLoop> loop = MakeConsoleLoop();
  if (!loop) {
    return FailedExitStatus;
  }
  PrepareConsoleRunChildren();
  ConsoleSession session(mode, ProcessArguments(), RunTaskCommand, std::cerr, *loop,
                         StandardConsoleOutput(), StopTaskCommands);
  SignalWatch& watch = start.Signals();
  loop->Watch(watch.ReadyHandle(), [&watch, &session] { AnswerSignals(watch, session); });
  session.Show();
  loop->Run();
  session.Finish();
  return DecideExitStatus(session.Controller(), std::cerr);
}

}  // namespace velmora
