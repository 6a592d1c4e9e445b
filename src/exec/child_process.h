// One child process: start with its standard streams on given pipe ends, wait in slices,
// kill, and read how it ended.
//
// Ownership: the object owns the child until its end has been read. Destroying it while the
// child may still run ends the child and its descendants, so no path leaves a running child
// behind. From its start until its end has been read the child is in the running-children
// registry, so StopRunningChildren (running_children.h) reaches it. The platform's state is
// the platform file's own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exec/pipe_io.h"

namespace velmora {

// Identifies the child to a cancel hook: the platform's identification of the process, valid
// for the whole call.
using ProcessHandle = std::intptr_t;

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

// How a child ended: its exit code and the system's description of that code (may be empty;
// also empty for the code 0).
struct ExitStatus {
  std::uint32_t Code = 0;
  std::string SystemText;
};

enum class WaitResult { Ended, TimedOut, Failed };

// One change to the child's environment: Name set to Value, or taken out when it has none.
struct EnvironmentChange {
  std::string Name;
  std::optional<std::string> Value;
};
using EnvironmentChanges = std::vector<EnvironmentChange>;

// How the child starts besides its command line, streams, folder and account.
struct ChildSetup {
  // Applied in order to the program's own environment; none: the child inherits it as it is.
  const EnvironmentChanges* Environment = nullptr;
  // The command line goes as one argument to the platform's shell (/bin/sh -c on POSIX,
  // cmd.exe /D /S /C from the system folder on Windows) instead of being started itself.
  bool Shell = false;
};

class ChildProcess {
 public:
  ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts commandLine directly (no shell) with the given standard streams and no other
  // handle of the program's, in workingDirectory (empty: the current one). A non-empty
  // userName asks for a start under that account. Returns the failure, or nothing once the
  // child runs: the platform's "invalid argument" code for a command line that cannot be
  // taken or a zero byte in either text, its "cancelled" code once StopRunningChildren has
  // been called. The streams stay the caller's. Call it once. Throws only std::bad_alloc.
  // `setup` may change the environment and put the shell in between; an environment change
  // whose name is empty or holds "=" (after its first character), or a zero byte in a name or
  // value, is the "invalid argument" code as well.
  std::optional<StartFailure> Start(const std::string& commandLine, const StdStreams& streams,
                                    const std::string& workingDirectory,
                                    const std::string& userName, const std::string& domain,
                                    const std::string& password, const ChildSetup& setup = {});

  // Waits at most milliseconds for the child to end; returns soon after it has. Failed only
  // when the platform cannot tell.
  WaitResult Wait(int milliseconds) noexcept;

  // Whether the child is stopped for want of the terminal (SIGTTIN or SIGTTOU: it read from it,
  // or wrote to it under `stty tostop`, from its own process group). Never on Windows.
  bool StoppedByTerminal() const noexcept;
  // Continues the child's process group after such a stop.
  void Continue() noexcept;

  // Kills the child and every descendant of it that the platform lets us reach (SIGKILL to
  // its process group; the job ended with 1223 on Windows), and waits for the child's end.
  // Nothing once its end has been read.
  void Kill() noexcept;

  // Reads how the child ended, waiting for its end if need be; afterwards the child is no
  // longer ours to end. Nothing when its end cannot be read (or has been read before).
  std::optional<ExitStatus> ReadExitStatus();

  ProcessHandle Handle() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora
