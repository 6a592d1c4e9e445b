// The worker's real command runner.
#pragma once

#include <stop_token>
#include <string>

#include "exec/running_children.h"

namespace velmora {

// RunCommand with the task's command line, a one-hour time-out (3600000 ms) and every other
// member of the request empty; returns the standard output or raises an Exception.
std::string RunTaskCommand(const std::string& commandLine);

// Stops what RunTaskCommand runs, as a termination does (StopRunningChildren with StopGrace),
// asking with `ask`; from then on no command starts.
void StopTaskCommands(StopAsk ask, const std::stop_token& hurry);

}  // namespace velmora
