// How the worker runs a task's command line; the program's is RunTaskCommand
// (run/task_command.h), tests give their own.
#pragma once

#include <functional>
#include <string>

namespace velmora {

// Runs one command line and returns its standard output; raises an Exception (or a class
// derived from it) for every failure. Any other std::exception it lets through fails the task
// too, with "Unexpected error: " and its text, and the walk goes on.
using CommandRunner = std::function<std::string(const std::string& commandLine)>;

}  // namespace velmora
