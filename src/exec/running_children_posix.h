// The registry behind StopRunningChildren on POSIX, for ChildProcess.
//
// A child is in the registry from its start until just before it is reaped; the registry only
// signals children it holds, under its lock. An unreaped child keeps its process id, and as
// the leader of its own group also keeps the group's id, so nothing the registry signals can
// have been reused by an unrelated process.
#pragma once

#include <sys/types.h>

#include <functional>

#include "common/native_handle.h"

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

// Calls `start` under the registry's lock and registers the child it fills in when it
// returns 0; its result is the errno of a failed start. After StopRunningChildren it returns
// ECANCELED without calling `start`. Throws only std::bad_alloc, before calling `start`.
int StartRegistered(const std::function<int(StartedChild&)>& start);

// Takes the child out of the registry. Call it before reaping the child; its pidfd may be
// closed once this has returned.
void Unregister(pid_t pid) noexcept;

// Looks at the child without reaping it and without blocking.
ChildState StateOf(pid_t pid) noexcept;

// Sends the signal to the child (through its pidfd when it has one) and to its process group.
// Only for a child that has not been reaped.
void SignalChildAndGroup(const StartedChild& child, int signal) noexcept;

}  // namespace velmora::running_children
