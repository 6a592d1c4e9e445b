#include "run/queued_hand_over.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/errors.h"
#include "main_thread_queue.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(QueuedHandOver, RunsOnThePumpingThreadAndRaisesItsErrorInTheCaller) {
  test::MainThreadQueue mainThread;
  auto handOver = mainThread.MakeHandOver();
  const auto mainId = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<int> stage = 0;
  std::string caught;
  std::thread caller([&] {
    handOver->Run([&] { ranOn = std::this_thread::get_id(); });
    stage = 1;
    try {
      handOver->Run([] { throw Exception("raised on the main thread"); });
    } catch (const Exception& error) {
      caught = error.Message();
    }
    stage = 2;
  });
  ASSERT_TRUE(mainThread.PumpUntil([&] { return stage == 2; }));
  caller.join();
  EXPECT_EQ(ranOn, mainId);
  EXPECT_EQ(caught, "raised on the main thread");
}

TEST(QueuedHandOver, ClosedRefusesWithoutPosting) {
  int posts = 0;
  QueuedHandOver handOver([&posts] { ++posts; });
  handOver.Close();
  bool ran = false;
  EXPECT_THROW(handOver.Run([&ran] { ran = true; }), HandOverClosed);
  EXPECT_FALSE(ran);
  EXPECT_EQ(posts, 0);
  EXPECT_TRUE(handOver.IsClosed());
}

// A caller whose operation is still queued when the receiver goes away is woken; the queued
// callable, run late, does nothing.
TEST(QueuedHandOver, CloseWakesAWaitingCaller) {
  test::MainThreadQueue mainThread;
  auto handOver = mainThread.MakeHandOver();
  std::atomic<bool> ran = false;
  auto result = std::async(std::launch::async, [&] {
    try {
      handOver->Run([&] { ran = true; });
      return std::string("returned");
    } catch (const HandOverClosed&) {
      return std::string("closed");
    }
  });
  // Give the caller time to post and wait.
  EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);
  handOver->Close();
  EXPECT_EQ(result.get(), "closed");
  mainThread.PumpUntil([] { return false; }, 20ms);
  EXPECT_FALSE(ran);
}

// Closing from inside the running operation (the window closes in a handler) must not let the
// caller go before the operation has ended: it may still use the caller's objects.
TEST(QueuedHandOver, AnOperationThatClosesStillCompletes) {
  test::MainThreadQueue mainThread;
  auto handOver = mainThread.MakeHandOver();
  std::atomic<bool> operationEnded = false;
  std::atomic<bool> callerSawEnd = false;
  std::atomic<bool> callerDone = false;
  std::thread caller([&] {
    handOver->Run([&] {
      handOver->Close();
      std::this_thread::sleep_for(20ms);
      operationEnded = true;
    });
    callerSawEnd = operationEnded.load();
    callerDone = true;
  });
  ASSERT_TRUE(mainThread.PumpUntil([&] { return operationEnded.load(); }));
  caller.join();
  EXPECT_TRUE(callerDone);
  EXPECT_TRUE(callerSawEnd);
}

TEST(QueuedHandOver, NeedsAPostFunction) {
  EXPECT_THROW(QueuedHandOver(nullptr), Exception);
}

}  // namespace
}  // namespace velmora
