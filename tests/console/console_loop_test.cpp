// The console run's loop, on every platform: posts run on its thread in order, it waits for
// them, the ticker ticks until stopped, and the quit comes after what was posted before it.
#include "console/console_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Operations run on the loop's thread in the order of their posts, those posted before Run
// included; the quit comes after what was posted before it, and the loop ends there.
TEST(ConsoleLoop, RunsPostsInOrderOnItsThreadAndQuitsAfterThem) {
  ConsoleLoop loop;
  std::vector<std::string> ran;
  std::thread::id ranOn;
  loop.Post([&] { ran.push_back("before run"); });
  std::thread poster([&] {
    loop.Post([&] {
      ran.push_back("from a thread");
      ranOn = std::this_thread::get_id();
    });
    loop.Quit();
  });
  poster.join();
  loop.Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"before run", "from a thread"}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The loop waits for posts from another thread while it runs, with no ticker to wake it.
TEST(ConsoleLoop, WakesForAPostWhileItWaits) {
  ConsoleLoop loop;
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(50ms);
    loop.Post([&] { ran = true; });
    loop.Quit();
  });
  loop.Run();
  poster.join();
  EXPECT_TRUE(ran);
}

// The ticker ticks every period until stopped, also from its own tick, and a stopped ticker
// leaves the loop waiting for posts alone.
TEST(ConsoleLoop, TicksUntilTheTickStopsTheTicker) {
  ConsoleLoop loop;
  int ticks = 0;
  const auto start = std::chrono::steady_clock::now();
  loop.StartTicker(10ms, [&] {
    if (++ticks == 3) {
      loop.StopTicker();
      loop.Post([&] { loop.Quit(); });
    }
  });
  loop.Run();
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

}  // namespace
}  // namespace velmora
