// Diagnostic logging, off unless the command line asks for it (option loglevel / l).
//
// When it is on, every velmora::Exception reports itself to the log as it is constructed,
// under a number ("raised Exception #3: ..."), catch sites add LogCaughtException, and an
// exception that nobody catches is logged before the program ends. An error's text reaches the
// log once: the catch and uncaught lines name an error logged when raised by its number. All
// threads write to one file in the log folder, each line naming its thread; the same lines are
// echoed on standard output.
#pragma once

#include <exception>
#include <string_view>

#include "logging/log_levels.h"

namespace velmora {

// Reads the loglevel option and, when it has a value, switches on the log files in the log
// folder, the console echo and the "Logging to " line. Called once from main, before any
// window or worker exists.
void SetUpLogging();

// Records an exception that the system caught (a task's failure, a window handler's error,
// a failure in the worker's walk) at the exception level, when logging is on; `where` names
// the catch site. The line holds the error's text unless the log has it from the raise
// already, then the error's number. Never throws.
void LogCaughtException(const std::exception& error, std::string_view where) noexcept;

// Writes one line at `level` when logging is on and the level set holds it. Never throws.
void LogToFamily(TSynLogInfo level, std::string_view text) noexcept;

}  // namespace velmora
