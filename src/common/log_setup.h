// Diagnostic logging, off unless the command line asks for it (option loglevel / l).
#pragma once

#include <exception>
#include <string_view>

namespace velmora {

// Reads the loglevel option and, when it has a value, switches on the log files in the log
// folder, the console echo and the "Logging to " line. Called once from main, before any
// window or worker exists.
void SetUpLogging();

// Records an exception that the system caught (a task's failure, a window handler's error,
// a failure in the worker's walk) at the exception level, when logging is on; `where` names
// the catch site. Never throws.
void LogCaughtException(const std::exception& error, std::string_view where) noexcept;

}  // namespace velmora
