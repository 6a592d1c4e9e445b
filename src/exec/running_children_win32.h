// The registry behind StopRunningChildren on Windows, for ChildProcess.
//
// A child is in the registry from its start until its end has been read; its process and job
// handles stay open at least that long, so nothing the registry ends can be another process.
#pragma once

#include "base/native_handle.h"
#include "exec/child_registry.h"

namespace velmora::running_children {

// Not owned. Job is NullHandle when the child could not be put in one.
struct StartedChild {
  NativeHandle Process = NullHandle;
  NativeHandle Job = NullHandle;
};

// Start through Registry::Instance().StartRegistered(ERROR_CANCELLED, ...); take the child out
// with Unregister before closing its handles.
using Registry = ChildRegistry<StartedChild>;
void Unregister(NativeHandle process) noexcept;

// Ends the child and its job's other processes with exit code 1223 (ERROR_CANCELLED).
void EndWithJob(const StartedChild& child) noexcept;

}  // namespace velmora::running_children
