// The console run's loop on Windows: the stop signals' event reaches the loop's own thread, and
// the loop makes no window, not even a message-only one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/native_handle_win32.h"
#include "console/console_loop.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

BOOL CALLBACK CountWindow(HWND /*window*/, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// The thread's windows, message-only ones included.
int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  HWND found = nullptr;
  while ((found = FindWindowExW(HWND_MESSAGE, found, nullptr, nullptr)) != nullptr) {
    if (GetWindowThreadProcessId(found, nullptr) == GetCurrentThreadId()) {
      ++count;
    }
  }
  return count;
}

TEST(ConsoleLoopWin32, AStopEventReachesTheLoopThreadAndNoWindowIsMade) {
  ConsoleLoop loop;
  SignalWatch watch;
  ASSERT_NE(watch.ReadyHandle(), NullHandle);
  const DWORD loopThread = GetCurrentThreadId();
  std::vector<std::string> seen;
  loop.Watch(watch.ReadyHandle(), [&] {
    seen.push_back(GetCurrentThreadId() == loopThread ? "stop" : "stop, elsewhere");
    loop.Quit();
  });
  // As a console control event does, on a thread of its own.
  std::thread signaller([&watch] { SetEvent(Win32Handle(watch.ReadyHandle())); });
  signaller.join();
  loop.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"stop"}));
  EXPECT_EQ(ThreadWindows(), 0);
}

}  // namespace
}  // namespace velmora
