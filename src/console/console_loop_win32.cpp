#include <windows.h>

#include <optional>

#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "console/console_loop.h"

namespace velmora {

ConsoleLoop::ConsoleLoop() : wake_(OwnedHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {
  if (!wake_.Valid()) {
    ThrowOSError(GetLastError());
  }
}

void ConsoleLoop::Wake() {
  if (!SetEvent(Win32Handle(wake_.Get()))) {
    ThrowOSError(GetLastError());
  }
}

void ConsoleLoop::Run() {
  while (!quit_) {
    const HANDLE handles[2] = {Win32Handle(wake_.Get()), Win32Handle(watched_)};
    const DWORD count = watched_ == NullHandle ? 1 : 2;
    const std::optional<int> timeOut = ticker_.TimeOut();
    const DWORD woken = WaitForMultipleObjects(count, handles, FALSE,
                                               timeOut ? static_cast<DWORD>(*timeOut) : INFINITE);
    if (woken == WAIT_FAILED) {
      ThrowOSError(GetLastError());
    }
    // Both events are auto-reset: the wait that saw one set has reset it. With both set, the
    // wait sees the first, and the next turn the second.
    if (woken == WAIT_OBJECT_0) {
      posted_.RunAll();
      if (quit_) {
        break;
      }
    } else if (woken == WAIT_OBJECT_0 + 1 && answer_) {
      answer_();
    }
    ticker_.RunDue();
  }
}

}  // namespace velmora
