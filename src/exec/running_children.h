// The children that RunCommand is running in this process, as a whole: the one operation a
// program needs when it shuts down while a command may still run.
#pragma once

#include <chrono>

namespace velmora {

// Ends every command that RunCommand runs in this process now, for a program that is shutting
// down: from this call on, a new start fails (start error with ECANCELED); each running
// child's process group gets SIGTERM; after up to `grace` the groups still running get SIGKILL.
// Returns when every such child has ended or has been killed. Any thread, not a signal handler.
void StopRunningChildren(std::chrono::milliseconds grace) noexcept;

}  // namespace velmora
