// The worker's real command runner.
#pragma once

#include <string>

namespace velmora {

// RunCommand with the task's command line, a one-hour time-out (3600000 ms) and every other
// argument empty; returns the standard output or raises an Exception.
std::string RunTaskCommand(const std::string& commandLine);

}  // namespace velmora
