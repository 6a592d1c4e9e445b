// The run without a window over the console loop (console/console_loop.h), the same on every
// platform: the session, the stop signals' answers, the show, the loop until its end, the
// finish and the run report.
#pragma once

#include <exception>
#include <iostream>
#include <memory>

#include "base/command_line.h"
#include "base/error_line.h"
#include "console/console_loop.h"
#include "console/console_mode.h"
#include "console/console_session.h"
#include "run/report_output.h"
#include "run/task_command.h"
#include "startup/program_start.h"
#include "startup/signal_answer.h"

namespace velmora {

// The loop, or nothing once the reason it could not be made is written.
inline std::unique_ptr<ConsoleLoop> MakeConsoleLoop() {
  try {
    return std::make_unique<ConsoleLoop>();
  } catch (const std::exception& error) {
    WriteErrorLine(std::cerr, error.what());
    return nullptr;
  }
}

// The session on `loop`, with the stop signals answered there. Returns the run's exit status.
inline int RunConsoleSession(ConsoleLoop& loop, ProgramStart& start, ConsoleMode mode) {
  ConsoleSession session(mode, ProcessArguments(), RunTaskCommand, std::cerr, loop,
                         StandardConsoleOutput(), StopTaskCommands);
  SignalWatch& watch = start.Signals();
  loop.Watch(watch.ReadyHandle(), [&watch, &session] { AnswerSignals(watch, session); });
  session.Show();
  loop.Run();
  session.Finish();
  return FinishRunReport(session.Behaviour(), std::cerr);
}

}  // namespace velmora
