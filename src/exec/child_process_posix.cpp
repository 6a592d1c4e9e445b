#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/os_error.h"
#include "exec/child_environment.h"
#include "exec/child_process.h"
#include "exec/command_words.h"
#include "exec/running_children_posix.h"

extern char** environ;

namespace velmora {
namespace {

StartFailure FailureFor(int code) {
  const auto unsignedCode = static_cast<std::uint32_t>(code);
  return {unsignedCode, SystemErrorText(unsignedCode)};
}

// One posix_spawn object (its file actions or its attributes), made by Init and, once made,
// destroyed with it.
template <typename Object, auto Init, auto Destroy>
class SpawnObject {
 public:
  SpawnObject() { error_ = Init(&object_); }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  ~SpawnObject() {
    if (error_ == 0) {
      Destroy(&object_);
    }
  }
  int Error() const { return error_; }
  Object* Get() { return &object_; }

 private:
  Object object_{};
  int error_ = 0;
};

using SpawnFileActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                     posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The words as posix_spawn takes them: pointers into `words`, ended by a null pointer.
std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  return argv;
}

// The child's standard streams on 0, 1 and 2, no other descriptor of ours, and its folder.
// Returns the first error number, 0 when all are added.
int AddFileActions(posix_spawn_file_actions_t* actions, const StdStreams& streams,
                   const std::string& workingDirectory) {
  for (const auto& [stream, target] :
       {std::pair{streams.Input, STDIN_FILENO}, std::pair{streams.Output, STDOUT_FILENO},
        std::pair{streams.Error, STDERR_FILENO}}) {
    if (const int error =
            posix_spawn_file_actions_adddup2(actions, static_cast<int>(stream), target);
        error != 0) {
      return error;
    }
  }
  if (const int error = posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
      error != 0) {
    return error;
  }
  if (workingDirectory.empty()) {
    return 0;
  }
  return posix_spawn_file_actions_addchdir_np(actions, workingDirectory.c_str());
}

// Every signal at its default and none blocked, whatever the program has set, and a process
// group of the child's own, so that a kill reaches its descendants. Returns the first error
// number, 0 when all are set.
int SetAttributes(posix_spawnattr_t* attributes) {
  sigset_t allSignals;
  sigset_t noSignals;
  sigfillset(&allSignals);
  sigemptyset(&noSignals);
  if (const int error = posix_spawnattr_setsigdefault(attributes, &allSignals); error != 0) {
    return error;
  }
  if (const int error = posix_spawnattr_setsigmask(attributes, &noSignals); error != 0) {
    return error;
  }
  if (const int error = posix_spawnattr_setpgroup(attributes, 0); error != 0) {
    return error;
  }
  return posix_spawnattr_setflags(
      attributes,
      static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP));
}

// What posix_spawn is given besides the program and its arguments.
struct SpawnSettings {
  SpawnFileActions Actions;
  SpawnAttributes Attributes;

  // Returns the first error number of making them, 0 when they are ready.
  int Prepare(const StdStreams& streams, const std::string& workingDirectory) {
    if (Actions.Error() != 0) {
      return Actions.Error();
    }
    if (Attributes.Error() != 0) {
      return Attributes.Error();
    }
    if (const int error = AddFileActions(Actions.Get(), streams, workingDirectory); error != 0) {
      return error;
    }
    return SetAttributes(Attributes.Get());
  }
};

// The shell that a command for the shell goes to, as one argument of -c.
constexpr const char* ShellPath = "/bin/sh";

// The program's environment with `changes` applied; nothing when a change cannot be made.
std::optional<std::vector<std::string>> ChildEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::pair<std::string, std::optional<std::string>>> pairs;
  pairs.reserve(changes.size());
  for (const EnvironmentChange& change : changes) {
    if (!ValidEnvironmentName(std::string_view(change.Name)) ||
        (change.Value && change.Value->find('\0') != std::string::npos)) {
      return std::nullopt;
    }
    pairs.emplace_back(change.Name, change.Value);
  }
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return ChangedEnvironment(std::move(entries), pairs,
                            [](std::string_view a, std::string_view b) { return a == b; });
}

// Spawns the program (looked up on PATH unless it is the shell) with `envp` and opens the
// child's pidfd where it can. Returns the spawn's error number, or nothing once the child runs.
std::optional<std::uint32_t> Spawn(running_children::StartedChild& child,
                                   const std::vector<char*>& argv, char* const* envp, bool shell,
                                   SpawnSettings& settings) {
  const int error = shell ? posix_spawn(&child.Pid, ShellPath, settings.Actions.Get(),
                                        settings.Attributes.Get(), argv.data(), envp)
                          : posix_spawnp(&child.Pid, argv[0], settings.Actions.Get(),
                                         settings.Attributes.Get(), argv.data(), envp);
  if (error != 0) {
    return static_cast<std::uint32_t>(error);
  }
  // Without a pidfd (ENOSYS on older kernels or under a strict seccomp profile, EMFILE) Wait
  // looks at the child in short steps instead.
  const long pidfd = syscall(SYS_pidfd_open, child.Pid, 0);
  if (pidfd >= 0) {
    child.Pidfd = static_cast<NativeHandle>(pidfd);
  }
  return std::nullopt;
}

// The signal's name as strsignal gives it, without strsignal's shared buffer.
std::string SignalDescription(int signal) {
  if (const char* description = sigdescr_np(signal)) {
    return description;
  }
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
    return "Real-time signal " + std::to_string(signal - SIGRTMIN);
  }
  return "Unknown signal " + std::to_string(signal);
}

}  // namespace

// The process id (the child also leads its own process group), its pidfd when one could be
// opened, and whether it is still to be reaped.
struct ChildProcess::State {
  pid_t Pid = 0;
  UniqueHandle Pidfd;
  bool Unreaped = false;

  WaitResult WaitForPidfd(int milliseconds) const noexcept;
  WaitResult WaitInSteps(int milliseconds) const noexcept;
  // Waits for the end, takes the child out of the running-children registry, then reaps it.
  // Returns the wait status; nothing when the child could not be reaped.
  std::optional<int> Reap() noexcept;
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() {
  Kill();
}

ProcessHandle ChildProcess::Handle() const noexcept {
  return state_->Pid;
}

std::optional<StartFailure> ChildProcess::Start(
    const std::string& commandLine, const StdStreams& streams, const std::string& workingDirectory,
    const std::string& userName, const std::string& /*domain*/, const std::string& /*password*/,
    const ChildSetup& setup) {
  // Running the child under our own account instead would be worse than not running it.
  if (!userName.empty()) {
    return StartFailure{static_cast<std::uint32_t>(ENOSYS),
                        "Starting a command under another account is not supported on this "
                        "system"};
  }
  // A zero byte would cut the folder's name short and run the child somewhere else.
  if (workingDirectory.find('\0') != std::string::npos) {
    return FailureFor(EINVAL);
  }
  std::optional<std::vector<std::string>> words;
  if (setup.Shell) {
    // The shell gets the line as it is; a zero byte would cut it short.
    if (commandLine.find('\0') != std::string::npos) {
      return FailureFor(EINVAL);
    }
    words.emplace(std::vector<std::string>{ShellPath, "-c", commandLine});
  } else {
    words = SplitCommandWords(commandLine);
  }
  if (!words) {
    return FailureFor(EINVAL);
  }
  if (words->empty()) {
    return FailureFor(ENOENT);
  }
  const std::vector<char*> argv = ArgumentVector(*words);
  std::optional<std::vector<std::string>> environment;
  if (setup.Environment != nullptr) {
    environment = ChildEnvironment(*setup.Environment);
    if (!environment) {
      return FailureFor(EINVAL);
    }
  }
  const std::vector<char*> envp = environment ? ArgumentVector(*environment) : std::vector<char*>{};

  SpawnSettings settings;
  if (const int error = settings.Prepare(streams, workingDirectory); error != 0) {
    return FailureFor(error);
  }

  running_children::StartedChild started;
  const std::optional<std::uint32_t> failure =
      running_children::Registry::Instance().StartRegistered(
          ECANCELED, [&](running_children::StartedChild& child) {
            const std::optional<std::uint32_t> spawnFailure =
                Spawn(child, argv, environment ? envp.data() : environ, setup.Shell, settings);
            if (!spawnFailure) {
              started = child;
            }
            return spawnFailure;
          });
  if (failure) {
    return FailureFor(static_cast<int>(*failure));
  }
  state_->Pid = started.Pid;
  state_->Unreaped = true;
  state_->Pidfd.Reset(started.Pidfd);
  return std::nullopt;
}

WaitResult ChildProcess::Wait(int milliseconds) noexcept {
  if (!state_->Unreaped) {
    return WaitResult::Ended;
  }
  return state_->Pidfd.Valid() ? state_->WaitForPidfd(milliseconds)
                               : state_->WaitInSteps(milliseconds);
}

WaitResult ChildProcess::State::WaitForPidfd(int milliseconds) const noexcept {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  int remaining = milliseconds;
  for (;;) {
    pollfd fd{static_cast<int>(Pidfd.Get()), POLLIN, 0};
    const int result = poll(&fd, 1, remaining);
    if (result > 0) {
      return WaitResult::Ended;
    }
    if (result == 0) {
      return WaitResult::TimedOut;
    }
    if (errno != EINTR) {
      return WaitResult::Failed;
    }
    // Rounded up: a wait that ended short of its time would cost the caller one more slice.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    remaining = left > 0 ? static_cast<int>(left) : 0;
  }
}

WaitResult ChildProcess::State::WaitInSteps(int milliseconds) const noexcept {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  // Short steps first: most commands end within a few milliseconds.
  auto step = std::chrono::milliseconds(1);
  for (;;) {
    switch (running_children::StateOf(Pid)) {
      case running_children::ChildState::Running:
        break;
      // Gone: reaped behind our back (SIGCHLD ignored), so it has ended too.
      case running_children::ChildState::Ended:
      case running_children::ChildState::Gone:
        return WaitResult::Ended;
      case running_children::ChildState::Unknown:
        return WaitResult::Failed;
    }
    const auto now = Clock::now();
    if (now >= deadline) {
      return WaitResult::TimedOut;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
    step = std::min(step * 2, std::chrono::milliseconds(10));
  }
}

bool ChildProcess::StoppedByTerminal() const noexcept {
  if (!state_->Unreaped) {
    return false;
  }
  siginfo_t info{};
  // WNOWAIT leaves the stop to be seen again; a continued child no longer reports it.
  if (waitid(P_PID, static_cast<id_t>(state_->Pid), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) {
    return false;
  }
  return info.si_pid == state_->Pid && info.si_code == CLD_STOPPED &&
         (info.si_status == SIGTTIN || info.si_status == SIGTTOU);
}

void ChildProcess::Continue() noexcept {
  if (state_->Unreaped) {
    kill(-state_->Pid, SIGCONT);
  }
}

void ChildProcess::Kill() noexcept {
  if (!state_->Unreaped) {
    return;
  }
  // The child leads its own group until it is reaped, so the group id cannot have been reused.
  running_children::SignalChildAndGroup({state_->Pid, state_->Pidfd.Get()}, SIGKILL);
  state_->Reap();
}

std::optional<int> ChildProcess::State::Reap() noexcept {
  const pid_t pid = Pid;
  // Seen ended (or gone) first without reaping: the registry may signal the child until it
  // lets go of it, and must let go before the process id is free again.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  running_children::Unregister(pid);
  int status = 0;
  pid_t result = 0;
  do {
    result = waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  // Reaped, or gone for good (reaped elsewhere): either way it is no longer ours to signal.
  Unreaped = false;
  Pidfd.Reset();
  if (result < 0) {
    return std::nullopt;
  }
  return status;
}

std::optional<ExitStatus> ChildProcess::ReadExitStatus() {
  if (!state_->Unreaped) {
    return std::nullopt;
  }
  const std::optional<int> status = state_->Reap();
  if (!status) {
    return std::nullopt;
  }
  if (WIFEXITED(*status)) {
    return ExitStatus{static_cast<std::uint32_t>(WEXITSTATUS(*status)), ""};
  }
  if (WIFSIGNALED(*status)) {
    const int signal = WTERMSIG(*status);
    return ExitStatus{static_cast<std::uint32_t>(128 + signal), SignalDescription(signal)};
  }
  return std::nullopt;
}

}  // namespace velmora
