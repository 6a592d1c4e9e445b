#include "run/locked_hand_over.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/errors.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The operation runs on the caller's thread, never while the receiver holds its lock, and
// its error is raised again in the caller.
TEST(LockedHandOver, RunsInTheCallerOnlyWhileTheReceiverDoesNotHoldItsLock) {
  LockedHandOver handOver;
  std::atomic<bool> ran = false;
  std::thread::id ranOn;
  auto held = handOver.Lock();
  {
    // The receiver may come back into its own code (from a nested event loop).
    const auto again = handOver.Lock();
  }
  auto caller = std::async(std::launch::async, [&] {
    handOver.Run([&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
    try {
      handOver.Run([] { throw Exception("raised in the operation"); });
    } catch (const Exception& error) {
      return error.Message();
    }
    return std::string("nothing raised");
  });
  EXPECT_EQ(caller.wait_for(100ms), std::future_status::timeout);
  EXPECT_FALSE(ran);
  held.unlock();
  EXPECT_EQ(caller.get(), "raised in the operation");
  EXPECT_TRUE(ran);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

// A caller that waits for the lock while the receiver closes is refused without running, as
// is every later one; an operation may close the hand-over itself.
TEST(LockedHandOver, CloseRefusesTheWaitingCallerAndEveryLaterOne) {
  LockedHandOver handOver;
  std::atomic<bool> ran = false;
  auto held = handOver.Lock();
  auto caller = std::async(std::launch::async, [&] {
    try {
      handOver.Run([&] { ran = true; });
    } catch (const HandOverClosed&) {
      return true;
    }
    return false;
  });
  std::this_thread::sleep_for(20ms);
  handOver.Close();
  held.unlock();
  EXPECT_TRUE(caller.get());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(handOver.IsClosed());

  LockedHandOver closing;
  closing.Run([&closing] { closing.Close(); });
  EXPECT_THROW(closing.Run([&] { ran = true; }), HandOverClosed);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velmora
