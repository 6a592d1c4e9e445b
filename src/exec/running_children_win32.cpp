// There is no request to end that a hidden child with a console of its own would get from us
// (a console control event reaches only the processes of our own console), so
// StopRunningChildren ends each child's job at once; `grace` bounds the wait for their ends.
#include "exec/running_children_win32.h"

#include <windows.h>

#include <algorithm>

#include "base/native_handle_win32.h"
#include "exec/running_children.h"

namespace velmora {
namespace running_children {

void Unregister(NativeHandle process) noexcept {
  Registry::Instance().Unregister(
      [process](const StartedChild& child) { return child.Process == process; });
}

void EndWithJob(const StartedChild& child) noexcept {
  constexpr UINT Cancelled = ERROR_CANCELLED;
  TerminateProcess(Win32Handle(child.Process), Cancelled);
  if (child.Job != NullHandle) {
    TerminateJobObject(Win32Handle(child.Job), Cancelled);
  }
}

}  // namespace running_children

void StopRunningChildren(std::chrono::milliseconds grace, StopAsk /*ask*/,
                         const std::stop_token& /*hurry*/) noexcept {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::min(grace, std::chrono::milliseconds(INFINITE - 1));
  running_children::Registry::Instance().StopAll(
      [&](std::unique_lock<std::mutex>& /*lock*/,
          const std::vector<running_children::StartedChild>& children) {
        for (const auto& child : children) {
          running_children::EndWithJob(child);
        }
        // Under the lock: the handles stay open, and ending takes a moment only.
        for (const auto& child : children) {
          const auto left =
              std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
          WaitForSingleObject(Win32Handle(child.Process),
                              static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
        }
      });
}

bool AnyCommandRunning() noexcept {
  return running_children::Registry::Instance().AnyChild(
      [](const running_children::StartedChild& /*child*/) { return true; });
}

bool BelongsToRunningCommand(std::uint32_t processId) noexcept {
  // Wine's IsProcessInJob wants the full query right; a process of a higher integrity level (an
  // installer a task elevated) grants only the limited one, which Windows' takes too.
  UniqueHandle process = OwnedHandle(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
  if (!process.Valid()) {
    process = OwnedHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  }
  if (!process.Valid()) {
    return false;
  }
  return running_children::Registry::Instance().AnyChild(
      [&process](const running_children::StartedChild& child) {
        BOOL inJob = FALSE;
        return child.Job != NullHandle &&
               IsProcessInJob(Win32Handle(process.Get()), Win32Handle(child.Job), &inJob) &&
               inJob != FALSE;
      });
}

}  // namespace velmora
