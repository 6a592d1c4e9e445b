// The registry behind StopRunningChildren on POSIX, for ChildProcess.
//
// A child is in the registry from its start until just before it is reaped; the registry only
// signals children it holds, under its lock. An unreaped child keeps its process id, and as
// the leader of its own group also keeps the group's id, so nothing the registry signals can
// have been reused by an unrelated process.
#pragma once

#include <sys/types.h>

#include "base/native_handle.h"
#include "exec/child_registry.h"

namespace velmora::running_children {

struct StartedChild {
  pid_t Pid = 0;
  // Not owned; NullHandle when there is none.
  NativeHandle Pidfd = NullHandle;
};

enum class ChildState {
  Running,
  Ended,    // a zombie: ended, not reaped yet
  Gone,     // no longer our child: reaped, also by the kernel when SIGCHLD is ignored
  Unknown,  // the look failed
};

// Start through Registry::Instance().StartRegistered(ECANCELED, ...); take the child out with
// Unregister before reaping it (its pidfd may be closed once that has returned).
using Registry = ChildRegistry<StartedChild>;
void Unregister(pid_t pid) noexcept;

// Whether a process other than a zombie is in the process group `group`.
bool GroupHasLiveMember(pid_t group) noexcept;

// Looks at the child without reaping it and without blocking.
ChildState StateOf(pid_t pid) noexcept;

// Sends the signal to the child (through its pidfd when it has one) and to its process group.
// Only for a child that has not been reaped.
void SignalChildAndGroup(const StartedChild& child, int signal) noexcept;

}  // namespace velmora::running_children
