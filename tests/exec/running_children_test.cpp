// StopRunningChildren as every platform keeps it: it returns once the children have ended and
// refuses later starts. How it ends them is in the platform's file.
#include "exec/running_children.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/errors.h"
#include "base/os_error.h"
#include "exec_test_support.h"
#include "running_children_test_support.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::BackgroundRun;
using exec_test::Clock;
using exec_test::Helper;
using exec_test::Outcome;
using exec_test::StopRunningChildrenTest;

TEST_F(StopRunningChildrenTest, ReturnsOnceEveryChildHasEndedAndRefusesLaterStarts) {
  BackgroundRun run(Helper("text ready sleep 30000"));
  const bool ready = run.WaitUntilReady();
  const auto start = Clock::now();
  Stop(std::chrono::hours(1));
  EXPECT_LT(Clock::now() - start, 5s);
  ASSERT_TRUE(ready);
  EXPECT_EQ(run.Result().rfind("EOSError ", 0), 0U) << run.Result();

  const test::ScratchPath scratch("velmora-stop-mark");
  const auto& marker = scratch.Path();
  const std::uint32_t cancelled = exec_test::CancelledStartCode();
  EXPECT_EQ(Outcome([&] {
              return RunCommand(Helper({"mark", exec_test::Utf8Path(marker)}), "", 3600000, "", "",
                                "", {}, "", {}, nullptr);
            }),
            "EOSError " + std::to_string(cancelled) + ": " +
                FormatOSErrorMessage(cancelled, SystemErrorText(cancelled)));
  EXPECT_FALSE(std::filesystem::exists(marker));

  // Nothing left to stop: a second call returns at once.
  const auto again = Clock::now();
  StopRunningChildren(std::chrono::hours(1));
  EXPECT_LT(Clock::now() - again, 1s);
}

}  // namespace
}  // namespace velmora
