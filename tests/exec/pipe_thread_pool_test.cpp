#include "exec/pipe_thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Starts threads as the pool's own starter does, counting the starts and the threads whose
// function has returned; the next `Failing` starts throw as a thread library out of threads
// does.
class CountingStarter {
 public:
  std::atomic<int> Starts{0};
  std::atomic<int> Ended{0};
  int Failing = 0;

  PipeThreadPool::ThreadStarter Starter() {
    return [this](std::function<void()> run) {
      if (Failing > 0) {
        --Failing;
        throw std::system_error(EAGAIN, std::generic_category());
      }
      ++Starts;
      return std::thread([this, run = std::move(run)] {
        run();
        ++Ended;
      });
    };
  }
};

// Lets each of `count` threads through once all have arrived. Not std::latch: the MinGW build's
// libstdc++ 12 waits on an atomic through a shared table that can miss a wake-up, and the test
// then hung under Wine now and then (a body never got past the latch).
class Rendezvous {
 public:
  explicit Rendezvous(int count) : waiting_(count) {}

  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    if (--waiting_ == 0) {
      allArrived_.notify_all();
      return;
    }
    allArrived_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable allArrived_;
  int waiting_;
};

std::thread::id RunOnce(PipeThreadPool& pool) {
  PipeDeadline deadline;
  std::thread::id ranOn;
  PipeBody body = pool.Start([&ranOn] { ranOn = std::this_thread::get_id(); }, deadline);
  body.Wait();
  return ranOn;
}

TEST(PipeThreadPool, ReusesOneThreadForBodiesOneAfterAnother) {
  CountingStarter counting;
  PipeThreadPool pool(counting.Starter());
  std::set<std::thread::id> threads;
  for (int call = 0; call < 5; ++call) {
    threads.insert(RunOnce(pool));
  }
  EXPECT_EQ(threads.size(), 1U);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
  EXPECT_EQ(counting.Starts, 1);
  EXPECT_EQ(counting.Ended, 0);
}

TEST(PipeThreadPool, BodiesRunningTogetherEachGetAThreadWhichStaysForTheNextOnes) {
  CountingStarter counting;
  PipeThreadPool pool(counting.Starter());
  for (int round = 0; round < 3; ++round) {
    // Each body waits for all three: they only get through when they run at the same time.
    Rendezvous allRunning(3);
    std::vector<PipeDeadline> deadlines(3);
    std::vector<std::thread::id> ranOn(3);
    std::vector<PipeBody> bodies;
    for (std::size_t i = 0; i < 3; ++i) {
      bodies.push_back(pool.Start(
          [&, i] {
            ranOn[i] = std::this_thread::get_id();
            allRunning.ArriveAndWait();
          },
          deadlines[i]));
    }
    for (auto& body : bodies) {
      body.Wait();
    }
    EXPECT_EQ(std::set<std::thread::id>(ranOn.begin(), ranOn.end()).size(), 3U);
    EXPECT_EQ(counting.Starts, 3) << "round " << round;
  }
}

TEST(PipeThreadPool, DestructionStopsARunningBodyAtOnceAndJoinsEveryThread) {
  CountingStarter counting;
  std::optional<PipeThreadPool> pool(std::in_place, counting.Starter());
  // One thread blocked reading a pipe whose writer stays open, one idle.
  PipeEnds pipe;
  ASSERT_TRUE(CreatePipe(pipe, ChildEnd::Read));
  PipeDeadline deadline;
  std::atomic<bool> readSomething{false};
  PipeBody reader = pool->Start(
      [&] {
        char buffer[16];
        readSomething = ReadPipe(pipe.Read.Get(), buffer, sizeof buffer, deadline) != 0;
      },
      deadline);
  RunOnce(*pool);
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  pool.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(counting.Starts, 2);
  EXPECT_EQ(counting.Ended, 2);
  EXPECT_TRUE(deadline.HasCome());
  EXPECT_FALSE(readSomething);
  reader.Wait();
}

TEST(PipeThreadPool, ABodyThatGetsNoPoolThreadRunsOnAThreadOfItsOwn) {
  CountingStarter counting;
  PipeThreadPool pool(counting.Starter());
  counting.Failing = 1;
  const std::thread::id own = RunOnce(pool);
  EXPECT_NE(own, std::this_thread::get_id());
  // That thread was joined by the wait; the pool starts its own thread for the next body.
  EXPECT_EQ(counting.Starts, 1);
  EXPECT_EQ(counting.Ended, 1);
  const std::thread::id pooled = RunOnce(pool);
  EXPECT_EQ(RunOnce(pool), pooled);
  EXPECT_EQ(counting.Starts, 2);
  EXPECT_EQ(counting.Ended, 1);
}

TEST(PipeThreadPool, NoThreadAtAllIsTheThreadLibrarysErrorAndTheBodyNeverRuns) {
  CountingStarter counting;
  PipeThreadPool pool(counting.Starter());
  counting.Failing = 2;
  PipeDeadline deadline;
  bool ran = false;
  try {
    pool.Start([&ran] { ran = true; }, deadline);
    ADD_FAILURE() << "Start succeeded without a thread";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::error_code(EAGAIN, std::generic_category()));
  }
  EXPECT_FALSE(ran);
  // The failure leaves nothing behind that would keep the next start from working.
  RunOnce(pool);
  EXPECT_EQ(counting.Starts, 1);
}

}  // namespace
}  // namespace velmora
