// The children that RunCommand is running in this process, as a whole: the one operation a
// program needs when it shuts down while a command may still run.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace velmora {

// How long a command asked to stop may take before it is ended by force.
inline constexpr std::chrono::seconds StopGrace{5};

// What a stop asks of the commands where the platform can ask: on POSIX, SIGINT for the
// user's interrupt (as a shell's Ctrl+C does to its foreground job) and SIGTERM for the rest.
enum class StopAsk { Interrupt, Terminate };

// Ends every command that RunCommand runs in this process now, for a program that is shutting
// down: from this call on, a new start fails (the start error with the platform's "cancelled"
// code). Where the platform can ask a child to end, each running child and its descendants
// are asked first and get up to `grace` to do so; what still runs then, or every one of them
// where the platform cannot ask, is ended by force; a stop requested on `hurry` cuts the grace
// short. Returns when every such child has ended or has been ended (on POSIX, once what was
// killed is gone, for up to a second). Any thread; not from a signal handler.
void StopRunningChildren(std::chrono::milliseconds grace, StopAsk ask = StopAsk::Terminate,
                         const std::stop_token& hurry = {}) noexcept;

// Whether RunCommand runs a command in this process now. Any thread; false when it cannot tell.
bool AnyCommandRunning() noexcept;

// Whether the process `processId` belongs to a command that RunCommand runs now: it is in the
// command's process group (POSIX) or in its job (Windows), so a window it shows is the task's.
// Any thread; false when it cannot tell.
bool BelongsToRunningCommand(std::uint32_t processId) noexcept;

}  // namespace velmora
