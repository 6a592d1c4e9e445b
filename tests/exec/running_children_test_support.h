// A run on a thread of its own, and the fixture for the tests of StopRunningChildren.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "base/errors.h"
#include "exec/run_command.h"
#include "exec/running_children.h"
#include "exec_test_support.h"

namespace velmora::exec_test {

using Clock = std::chrono::steady_clock;

// What a run ended with: its output, or the type, code and message of its error.
inline std::string Outcome(const std::function<std::string()>& run) {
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
                commandLine, "", 3600000, "", "", "",
                [this](PipeReader& reader) {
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
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!ready_.load() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

}  // namespace velmora::exec_test
