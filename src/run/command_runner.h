// How the worker runs a task's command line; the program's is RunTaskCommand
// (run/task_command.h), tests give their own.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "exec/running_children.h"

namespace velmora {

// Runs one command line and returns its standard output; raises an Exception (or a class
// derived from it) for every failure. Any other std::exception it lets through fails the task
// too, with "Unexpected error: " and its text, and the walk goes on.
using CommandRunner = std::function<std::string(const std::string& commandLine)>;

// How an early end stops what the runner runs (the program's is StopTaskCommands): asks with
// `ask`, ends it by force after the grace or once `hurry` is requested, returns when it has
// ended, and lets no further command start.
using CommandStopper = std::function<void(StopAsk ask, const std::stop_token& hurry)>;

}  // namespace velmora
