// What the process knows about itself: its executable's path and its environment.
// Lookups only, and the one process-wide signal setting; none of them raises.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Full path of the running executable; empty text when the system cannot tell.
std::string ExecutablePath();

// The process environment as "NAME=VALUE" entries, in the system's order.
std::vector<std::string> EnvironmentEntries();

// The process's own identifier.
long CurrentProcessId() noexcept;

// True when standard output is open, for the log set-up's console lines. On POSIX the
// program's standard output serves as it is. On Windows, where a windowed program starts
// without a console, this first gives the process a console (AllocConsole) and re-opens
// standard input, output and error on it; a process that already has one keeps its streams.
bool StandardOutputOpen() noexcept;

// A reader that goes away (standard output piped into a program that has ended, a child that
// closed its input) must give a failed write, not end the program. Call once from main; child
// processes get the default disposition back when they start.
void IgnoreBrokenPipeSignal() noexcept;

}  // namespace velmora
