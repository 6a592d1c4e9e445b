#include "exec/running_children_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "exec/running_children.h"

namespace velmora {
namespace running_children {

void Unregister(pid_t pid) noexcept {
  Registry::Instance().Unregister(
      [pid](const StartedChild& child) { return child.Pid == pid; },
      [](const StartedChild& child) { return GroupHasLiveMember(child.Pid); });
}

ChildState StateOf(pid_t pid) noexcept {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD ? ChildState::Gone : ChildState::Unknown;
  }
  return info.si_pid == pid ? ChildState::Ended : ChildState::Running;
}

void SignalChildAndGroup(const StartedChild& child, int signal) noexcept {
  // The child leads the group it was started in, so the group's signal reaches it too: sent
  // to it a second time, a child that handles the signal could answer it twice. Only a child
  // that has left its group gets a signal of its own.
  if (kill(-child.Pid, signal) == 0 && getpgid(child.Pid) == child.Pid) {
    return;
  }
  if (child.Pidfd == NullHandle ||
      syscall(SYS_pidfd_send_signal, static_cast<int>(child.Pidfd), signal, nullptr, 0) != 0) {
    kill(child.Pid, signal);
  }
}

namespace {

// The state and process group from /proc/PID/stat ("pid (name) state ppid pgrp ..."); false
// when the process has gone meanwhile (its files then fail to read) or the text is not that.
bool ReadStateAndGroup(const char* pid, char& state, long& processGroup) noexcept {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%s/stat", pid);
  const UniqueHandle file(static_cast<NativeHandle>(open(path.data(), O_RDONLY | O_CLOEXEC)));
  if (!file.Valid()) {
    return false;
  }
  // The name is at most 15 bytes and every field after it up to the group is a letter or a
  // number: the start holds them all, and the last ')' in it is the name's own.
  std::array<char, 256> text{};
  ssize_t length = 0;
  do {
    length = read(static_cast<int>(file.Get()), text.data(), text.size() - 1);
  } while (length < 0 && errno == EINTR);
  if (length <= 0) {
    return false;
  }
  const std::string_view start(text.data(), static_cast<std::size_t>(length));
  const auto close = start.rfind(')');
  long parent = 0;
  return close != std::string_view::npos &&
         std::sscanf(text.data() + close + 1, " %c %ld %ld", &state, &parent, &processGroup) == 3;
}

}  // namespace

// From /proc: the group of an ended child may still hold what the child started. Without
// /proc the group is taken as empty, as after the kill.
bool GroupHasLiveMember(pid_t group) noexcept {
  const std::unique_ptr<DIR, int (*)(DIR*)> processes(opendir("/proc"), closedir);
  if (!processes) {
    return false;
  }
  while (const dirent* entry = readdir(processes.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') {
      continue;
    }
    char state = 0;
    long processGroup = 0;
    if (ReadStateAndGroup(entry->d_name, state, processGroup) && processGroup == group &&
        state != 'Z' && state != 'X') {
      return true;
    }
  }
  return false;
}

}  // namespace running_children

namespace {

// How long the stop waits for killed processes to be gone before it returns anyway.
constexpr std::chrono::milliseconds KillSettle{1000};

}  // namespace

void StopRunningChildren(std::chrono::milliseconds grace, StopAsk ask,
                         const std::stop_token& hurry) noexcept {
  using running_children::ChildState;
  using running_children::StartedChild;
  using running_children::StateOf;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  running_children::Registry::Instance().StopAll(
      [&](std::unique_lock<std::mutex>& lock, const std::vector<StartedChild>& children) {
        const auto signalAll = [&children](int signal) {
          for (const auto& child : children) {
            if (StateOf(child.Pid) != ChildState::Gone) {
              running_children::SignalChildAndGroup(child, signal);
            }
          }
        };
        // Ended: the child and everything left in its group. A child reaped elsewhere (Gone)
        // no longer reserves its group's id, so its group is not looked at.
        const auto allEnded = [&children] {
          return std::all_of(children.begin(), children.end(), [](const auto& child) {
            const ChildState state = StateOf(child.Pid);
            return state == ChildState::Gone ||
                   (state == ChildState::Ended && !running_children::GroupHasLiveMember(child.Pid));
          });
        };
        // Waits until all have ended, `limit` has passed since `from`, or the stop is hurried.
        const auto waitForEnd = [&](Clock::time_point from, std::chrono::milliseconds limit) {
          for (;;) {
            if (allEnded()) {
              return true;
            }
            // Compared in milliseconds: a very long grace must not overflow the clock's own unit.
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from);
            if (waited >= limit || hurry.stop_requested()) {
              return false;
            }
            // The lock is let go so that the runs can go on (they reap once the stop is over).
            lock.unlock();
            std::this_thread::sleep_for(std::min(limit - waited, std::chrono::milliseconds(5)));
            lock.lock();
          }
        };
        signalAll(ask == StopAsk::Interrupt ? SIGINT : SIGTERM);
        if (waitForEnd(start, grace)) {
          return;
        }
        signalAll(SIGKILL);
        // A killed process dies when it is next scheduled, which on a loaded machine can come
        // after the program has ended; a process stuck in the kernel may not die at all.
        waitForEnd(Clock::now(), KillSettle);
      });
}

bool AnyCommandRunning() noexcept {
  return running_children::Registry::Instance().AnyChild(
      [](const running_children::StartedChild& /*child*/) { return true; });
}

bool BelongsToRunningCommand(std::uint32_t processId) noexcept {
  // A command leads a process group of its own, which every process it starts joins unless it
  // leaves it; the leader's registration keeps the group's number from being reused.
  const pid_t group = processId > 0 ? getpgid(static_cast<pid_t>(processId)) : -1;
  if (group <= 0) {
    return false;
  }
  return running_children::Registry::Instance().AnyChild(
      [group](const running_children::StartedChild& child) { return child.Pid == group; });
}

}  // namespace velmora
