// The console run's message loop: what is posted to it and the stop signals' event reach the
// loop's own thread, in order, and Quit ends it.
#include "ui/win32/console_loop.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/native_handle_win32.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

TEST(ConsoleLoop, RunsPostedOperationsInOrderAndQuitEndsItAfterThem) {
  ConsoleLoop loop;
  const DWORD loopThread = GetCurrentThreadId();
  std::vector<std::string> ran;
  loop.Post([&] { ran.push_back("first"); });
  std::thread other([&] {
    loop.Post([&] {
      ran.push_back(GetCurrentThreadId() == loopThread ? "second" : "second, elsewhere");
    });
    loop.Quit();
  });
  other.join();
  EXPECT_TRUE(ran.empty()) << "an operation ran before the loop";
  loop.Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST(ConsoleLoop, AStopEventReachesTheLoopThread) {
  ConsoleLoop loop;
  SignalWatch watch;
  ASSERT_NE(watch.ReadyHandle(), NullHandle);
  const DWORD loopThread = GetCurrentThreadId();
  std::vector<std::string> seen;
  loop.WatchSignals(watch, [&] {
    seen.push_back(GetCurrentThreadId() == loopThread ? "stop" : "stop, elsewhere");
    loop.Quit();
  });
  // As a console control event does, on a thread of its own.
  std::thread signaller([&watch] { SetEvent(Win32Handle(watch.ReadyHandle())); });
  signaller.join();
  loop.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"stop"}));
}

}  // namespace
}  // namespace velmora
