#include "exec/running_children_posix.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "exec/running_children.h"

namespace velmora {
namespace running_children {

void Unregister(pid_t pid) noexcept {
  Registry::Instance().Unregister([pid](const StartedChild& child) { return child.Pid == pid; });
}

ChildState StateOf(pid_t pid) noexcept {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD ? ChildState::Gone : ChildState::Unknown;
  }
  return info.si_pid == pid ? ChildState::Ended : ChildState::Running;
}

void SignalChildAndGroup(const StartedChild& child, int signal) noexcept {
  if (child.Pidfd == NullHandle ||
      syscall(SYS_pidfd_send_signal, static_cast<int>(child.Pidfd), signal, nullptr, 0) != 0) {
    kill(child.Pid, signal);
  }
  kill(-child.Pid, signal);
}

}  // namespace running_children

void StopRunningChildren(std::chrono::milliseconds grace) noexcept {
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
        signalAll(SIGTERM);
        for (;;) {
          if (std::all_of(children.begin(), children.end(), [](const auto& child) {
                const ChildState state = StateOf(child.Pid);
                return state == ChildState::Ended || state == ChildState::Gone;
              })) {
            return;
          }
          // Compared in milliseconds: a very long grace must not overflow the clock's own unit.
          const auto waited =
              std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
          if (waited >= grace) {
            break;
          }
          // The lock is let go so that the runs can reap what has ended.
          lock.unlock();
          std::this_thread::sleep_for(std::min(grace - waited, std::chrono::milliseconds(5)));
          lock.lock();
        }
        signalAll(SIGKILL);
      });
}

}  // namespace velmora
