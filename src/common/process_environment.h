// What the process knows about itself: its executable's path and its environment.
// Lookups only; none of them raises.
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

// True when standard output is an open descriptor.
bool StandardOutputOpen() noexcept;

}  // namespace velmora
