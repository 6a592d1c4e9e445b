#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

bool Readable(NativeHandle handle) {
  pollfd fd{static_cast<int>(handle), POLLIN, 0};
  return ::poll(&fd, 1, 0) == 1;
}

struct sigaction ActionOf(int number) {
  struct sigaction action {};
  ::sigaction(number, nullptr, &action);
  return action;
}

// Sets a signal's action for one test and puts the previous one back.
class ScopedAction {
 public:
  ScopedAction(int number, void (*handler)(int)) : number_(number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number_, &action, &previous_);
  }
  ~ScopedAction() { ::sigaction(number_, &previous_, nullptr); }
  ScopedAction(const ScopedAction&) = delete;
  ScopedAction& operator=(const ScopedAction&) = delete;

 private:
  int number_;
  struct sigaction previous_ {};
};

volatile std::sig_atomic_t ownHandlerCalls = 0;
extern "C" void OwnHandler(int /*number*/) {
  ownHandlerCalls = ownHandlerCalls + 1;
}

TEST(SignalWatch, SignalsArriveInOrderOnThePipe) {
  SignalWatch watch;
  ASSERT_NE(watch.ReadyHandle(), NullHandle);
  EXPECT_FALSE(Readable(watch.ReadyHandle()));
  std::raise(SIGTERM);
  std::raise(SIGINT);
  std::raise(SIGHUP);
  EXPECT_TRUE(Readable(watch.ReadyHandle()));
  const std::vector<StopSignal> arrived = watch.TakeArrived();
  ASSERT_EQ(arrived.size(), 3U);
  EXPECT_EQ(arrived[0].Request, StopRequest::Terminate);
  EXPECT_EQ(arrived[0].Number, SIGTERM);
  EXPECT_EQ(arrived[1].Request, StopRequest::Interrupt);
  EXPECT_EQ(arrived[1].Number, SIGINT);
  EXPECT_EQ(arrived[2].Request, StopRequest::Terminate);
  EXPECT_EQ(arrived[2].Number, SIGHUP);
  EXPECT_FALSE(Readable(watch.ReadyHandle()));
  EXPECT_TRUE(watch.TakeArrived().empty());
}

TEST(SignalWatch, PipeIsNonBlockingAndKeptFromChildren) {
  SignalWatch watch;
  const int fd = static_cast<int>(watch.ReadyHandle());
  EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

// The handler must never block, even when nobody takes the signals: a full pipe drops them.
TEST(SignalWatch, AFullPipeDropsSignalsInsteadOfBlocking) {
  SignalWatch watch;
  constexpr int Many = 70000;  // more than a pipe holds
  for (int i = 0; i < Many; ++i) {
    std::raise(SIGHUP);
  }
  const std::size_t taken = watch.TakeArrived().size();
  EXPECT_GT(taken, 0U);
  EXPECT_LT(taken, static_cast<std::size_t>(Many));
}

TEST(SignalWatch, TheEndPutsThePreviousActionsBack) {
  const ScopedAction own(SIGTERM, OwnHandler);
  ownHandlerCalls = 0;
  {
    SignalWatch watch;
    std::raise(SIGTERM);
    EXPECT_EQ(ownHandlerCalls, 0);
    EXPECT_EQ(watch.TakeArrived().size(), 1U);
  }
  EXPECT_EQ(ActionOf(SIGTERM).sa_handler, OwnHandler);
  std::raise(SIGTERM);
  EXPECT_EQ(ownHandlerCalls, 1);
}

// nohup, or a background job of a shell without job control: the caller chose to ignore it.
TEST(SignalWatch, ASignalIgnoredAtStartStaysIgnored) {
  const ScopedAction ignored(SIGHUP, SIG_IGN);
  SignalWatch watch;
  EXPECT_EQ(ActionOf(SIGHUP).sa_handler, SIG_IGN);
  std::raise(SIGHUP);
  std::raise(SIGTERM);
  const std::vector<StopSignal> arrived = watch.TakeArrived();
  ASSERT_EQ(arrived.size(), 1U);
  EXPECT_EQ(arrived[0].Number, SIGTERM);
}

TEST(SignalWatch, OnlyOneAtATime) {
  {
    const SignalWatch first;
    EXPECT_THROW(SignalWatch(), Exception);
  }
  EXPECT_NO_THROW(SignalWatch());
}

// A stop signal that no loop takes up ends the process once the start's grace is over, as the
// loop would have ended it; one that arrives after a loop said it watches, or that the loop
// takes up within the grace, waits for the loop however long it takes.
TEST(SignalWatchDeathTest, AStartThatCannotAnswerEndsWithTheSignalsStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using namespace std::chrono_literals;
  EXPECT_EXIT(
      {
        SignalWatch watch(100ms);
        std::raise(SIGTERM);
        std::this_thread::sleep_for(10s);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM),
      "stopped by signal 15, which the start could not answer");
  EXPECT_EXIT(
      {
        SignalWatch watch(100ms);
        watch.Watched();
        std::raise(SIGINT);
        std::this_thread::sleep_for(500ms);
        std::_Exit(watch.TakeArrived().size() == 1 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        SignalWatch watch(300ms);
        std::raise(SIGHUP);
        std::this_thread::sleep_for(50ms);
        watch.Watched();
        std::this_thread::sleep_for(600ms);
        std::_Exit(watch.TakeArrived().size() == 1 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace velmora
