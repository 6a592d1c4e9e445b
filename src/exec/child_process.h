// One child process: start with its standard streams on given pipe ends, wait in slices,
// terminate, and read how it ended.
//
// Ownership: the object owns the child until it has been reaped. Destroying it while the
// child may still exist kills the child's process group and reaps it, so no path leaves a
// running child or a zombie behind. From its start until just before its reap the child is
// in the running-children registry, so StopRunningChildren (running_children.h) reaches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exec/pipe_io.h"

namespace velmora {

// Identifies the child to a cancel hook: its process id on POSIX.
using TProcessHandle = std::intptr_t;

struct StdStreams {
  NativeHandle Input = NullHandle;
  NativeHandle Output = NullHandle;
  NativeHandle Error = NullHandle;
};

// Why a start failed: the operating-system code and the system's text for it.
struct StartFailure {
  std::uint32_t Code = 0;
  std::string Text;
};

// How a child ended: its exit code and the system's description of that code (may be empty).
struct ExitStatus {
  std::uint32_t Code = 0;
  std::string SystemText;
};

enum class WaitResult { Ended, TimedOut, Failed };

class ChildProcess {
 public:
  ChildProcess() noexcept = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts commandLine directly (no shell) with the given standard streams and nothing else
  // open, in workingDirectory (empty: the current one). A non-empty userName asks for a start
  // under that account. Returns the failure, or nothing once the child runs: EINVAL for a
  // command line that does not split or a zero byte in either text, ECANCELED once
  // StopRunningChildren has been called. The streams stay the caller's. Throws only
  // std::bad_alloc.
  std::optional<StartFailure> Start(const std::string& commandLine, const StdStreams& streams,
                                    const std::string& workingDirectory,
                                    const std::string& userName, const std::string& domain,
                                    const std::string& password);

  // Waits at most milliseconds for the child to end; returns as soon as it has (through its
  // pidfd), or within a few milliseconds of it where no pidfd could be opened. Failed only
  // when the platform cannot tell.
  WaitResult Wait(int milliseconds) noexcept;

  // Kills the child and everything in its process group, then reaps it.
  void Terminate() noexcept;

  // Reaps the child, waiting for its end if need be. Nothing when its end cannot be read.
  std::optional<ExitStatus> ReadExitStatus();

  TProcessHandle Handle() const noexcept { return id_; }

 private:
  WaitResult WaitForPidfd(int milliseconds) const noexcept;
  WaitResult WaitInSteps(int milliseconds) const noexcept;
  // Waits for the end, takes the child out of the running-children registry, then reaps it.
  // Returns the wait status; nothing when the child could not be reaped.
  std::optional<int> Reap() noexcept;

  TProcessHandle id_ = 0;
  UniqueHandle waitHandle_;
  bool unreaped_ = false;
};

}  // namespace velmora
