// The run without a window over the console loop (console/console_loop.h), the same on every
// platform: the session, the stop signals' answers, the show, the loop until its end, the
// finish and the run report.
#pragma once

#include <exception>
#include <functional>
#include <iostream>
#include <memory>

#include "base/command_line.h"
#include "base/error_line.h"
#include "console/console_mode.h"
#include "console/console_session.h"
#include "run/report_output.h"
#include "run/task_command.h"
#include "startup/program_start.h"
#include "startup/signal_answer.h"

namespace velmora {

// The platform's loop, or nothing once the reason it could not be made is written.
template <typename Loop>
std::unique_ptr<Loop> MakeConsoleLoop() {
  try {
    return std::make_unique<Loop>();
  } catch (const std::exception& error) {
    WriteErrorLine(std::cerr, error.what());
    return nullptr;
  }
}

// `watchSignals` has `loop` call the answer it is given whenever the stop signals' watch is
// ready. Returns the run's exit status.
template <typename Loop, typename WatchSignals>
int RunConsoleSession(Loop& loop, ProgramStart& start, ConsoleMode mode,
                      const WatchSignals& watchSignals) {
  ConsoleSession session(mode, ProcessArguments(), RunTaskCommand, std::cerr, loop,
                         StandardConsoleOutput(), StopTaskCommands);
  SignalWatch& watch = start.Signals();
  watchSignals(std::function<void()>([&watch, &session] { AnswerSignals(watch, session); }));
  session.Show();
  loop.Run();
  session.Finish();
  return FinishRunReport(session.Behaviour(), std::cerr);
}

}  // namespace velmora
