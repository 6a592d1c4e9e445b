// The worker's real command runner.
#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "exec/running_children.h"
#include "exec/terminal_lender.h"
#include "run/command_runner.h"

namespace velmora {

// RunCommand with the task's command line and options: its folder, environment changes,
// shell, input and time limit ("timed out after N s" when it is the task's own; one hour
// otherwise, 3600000 ms), and the output's sink and how much of the output to hold, the task's
// Output. Returns the standard output (its end only,
// then) or raises an Exception.
std::string RunTaskCommand(const TaskCommand& task);

// RunTaskCommand, with `terminal` for a task that stops for want of the terminal; the runner
// keeps it (a worker may still run after its run has gone).
CommandRunner TaskCommandRunner(std::shared_ptr<ITerminalLender> terminal);

// Stops what RunTaskCommand runs, as a termination does (StopRunningChildren with StopGrace),
// asking with `ask`; from then on no command starts.
void StopTaskCommands(StopAsk ask, const std::stop_token& hurry);

}  // namespace velmora
