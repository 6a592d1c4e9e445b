// The children that RunCommand is running in this process, as a whole: the one operation a
// program needs when it shuts down while a command may still run.
#pragma once

#include <chrono>

namespace velmora {

// Ends every command that RunCommand runs in this process now, for a program that is shutting
// down: from this call on, a new start fails (the start error with the platform's "cancelled"
// code). Where the platform can ask a child to end, each running child and its descendants
// are asked first and get up to `grace` to do so; what still runs then, or every one of them
// where the platform cannot ask, is ended by force. Returns when every such child has ended or
// has been ended. Any thread; not from a signal handler.
void StopRunningChildren(std::chrono::milliseconds grace) noexcept;

}  // namespace velmora
