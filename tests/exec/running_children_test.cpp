#include "exec/running_children.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/errors.h"
#include "exec/kesputils.h"
#include "exec_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::Helper;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t Hour = 3600000;

// What a run ended with: its output, or the type, code and message of its error.
std::string Outcome(const std::function<std::string()>& run) {
  try {
    return "output: " + run();
  } catch (const EOSError& error) {
    return "EOSError " + std::to_string(error.Code()) + ": " + error.Message();
  } catch (const Exception& error) {
    return "Exception: " + error.Message();
  }
}

// One RunCommand on a thread of its own. Ready once the child has printed "ready", which the
// tests' commands do after setting up their signal handling.
class BackgroundRun {
 public:
  explicit BackgroundRun(const std::string& commandLine)
      : thread_([this, commandLine] {
          outcome_ = Outcome([&] {
            return RunCommand(
                commandLine, "", Hour, "", "", "",
                [this](TRunReadPipeThread& reader) {
                  if (!ready_.load()) {
                    partial_ = reader.PartialText();
                    ready_.store(partial_.find("ready") != std::string::npos);
                  }
                },
                "", {}, nullptr);
          });
          ended_ = Clock::now();
        }) {}
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  ~BackgroundRun() { Join(); }

  bool WaitUntilReady() const {
    const auto deadline = Clock::now() + 10s;
    while (!ready_.load() && Clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    return ready_.load();
  }
  // The output up to "ready"; read it once WaitUntilReady has returned true.
  const std::string& Partial() const { return partial_; }
  const std::string& Result() {
    Join();
    return outcome_;
  }
  Clock::time_point EndedAt() {
    Join();
    return ended_;
  }

 private:
  void Join() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  std::atomic<bool> ready_{false};
  std::string partial_;
  std::string outcome_;
  Clock::time_point ended_;
  std::thread thread_;
};

// The stop lasts for the rest of the process. CTest gives every test a process of its own;
// run by hand, the tests after the first one are skipped.
class StopRunningChildrenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (stopped_) {
      GTEST_SKIP() << "needs a process of its own (--gtest_filter one test at a time)";
    }
  }
  static void Stop(std::chrono::milliseconds grace) {
    stopped_ = true;
    StopRunningChildren(grace);
  }

 private:
  static inline bool stopped_ = false;
};

TEST_F(StopRunningChildrenTest, TermsEachGroupThenKillsWhatStillRunsAfterTheGrace) {
  BackgroundRun handlesTerm(Helper("trapterm 7 text ready sleep 30000"));
  // Its grandchild ignores SIGTERM as well and shares its group.
  BackgroundRun ignoresTerm(Helper("ignoreterm grandchild 30000 text ready sleep 30000"));
  const bool ready = handlesTerm.WaitUntilReady() && ignoresTerm.WaitUntilReady();

  const auto start = Clock::now();
  Stop(1000ms);
  const auto took = Clock::now() - start;
  ASSERT_TRUE(ready);
  EXPECT_GE(took, 1000ms);
  EXPECT_LT(took, 4s);
  EXPECT_EQ(handlesTerm.Result(), "EOSError 7: System error, (OS Code 7):\r\n : ");
  EXPECT_LT(handlesTerm.EndedAt() - start, 1000ms) << "ended on SIGTERM, within the grace";
  EXPECT_EQ(ignoresTerm.Result(), "EOSError 137: System error, (OS Code 137):\r\nKilled : ");
  const pid_t grandchild = std::atoi(ignoresTerm.Partial().c_str());
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(exec_test::ProcessEnded(grandchild, 2s));
}

TEST_F(StopRunningChildrenTest, ReturnsOnceEveryChildHasEndedAndRefusesLaterStarts) {
  BackgroundRun run(Helper("trapterm 3 text ready sleep 30000"));
  const bool ready = run.WaitUntilReady();
  const auto start = Clock::now();
  Stop(std::chrono::milliseconds(Hour));
  EXPECT_LT(Clock::now() - start, 5s);
  ASSERT_TRUE(ready);
  EXPECT_EQ(run.Result(), "EOSError 3: System error, (OS Code 3):\r\n : ");

  const auto marker =
      std::filesystem::temp_directory_path() / ("velmora-stop-mark-" + std::to_string(getpid()));
  std::filesystem::remove(marker);
  EXPECT_EQ(Outcome([&] {
              return RunCommand(Helper("mark '" + marker.string() + "'"), "", Hour, "", "", "", {},
                                "", {}, nullptr);
            }),
            "EOSError 125: System error, (OS Code 125):\r\nOperation canceled");
  EXPECT_FALSE(std::filesystem::exists(marker));

  // Nothing left to stop: a second call returns at once.
  const auto again = Clock::now();
  StopRunningChildren(std::chrono::milliseconds(Hour));
  EXPECT_LT(Clock::now() - again, 1s);
}

}  // namespace
}  // namespace velmora
