// StopRunningChildren on POSIX: SIGTERM to each child's group, SIGKILL after the grace.
#include <gtest/gtest.h>

#include <chrono>

#include "exec_test_support.h"
#include "running_children_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::BackgroundRun;
using exec_test::Clock;
using exec_test::Helper;
using exec_test::StopRunningChildrenTest;

TEST_F(StopRunningChildrenTest, TermsEachGroupThenKillsWhatStillRunsAfterTheGrace) {
  BackgroundRun handlesTerm(Helper("trapterm 7 text ready sleep 30000"));
  // Its grandchild ignores SIGTERM as well and shares its group.
  BackgroundRun ignoresTerm(Helper("ignoreterm grandchild 30000 text ready sleep 30000"));
  const bool ready = handlesTerm.WaitUntilReady() && ignoresTerm.WaitUntilReady();
  exec_test::ProcessWatch grandchild;
  const bool watched = grandchild.WatchId(ignoresTerm.Partial());

  const auto start = Clock::now();
  Stop(1000ms);
  const auto took = Clock::now() - start;
  // Gone when the stop returns: a program that ends then leaves nothing that can still run.
  const bool grandchildGone = grandchild.EndedWithin(0ms);
  ASSERT_TRUE(ready);
  ASSERT_TRUE(watched);
  EXPECT_TRUE(grandchildGone);
  EXPECT_GE(took, 1000ms);
  EXPECT_LT(took, 4s);
  EXPECT_EQ(handlesTerm.Result(), "EOSError 7: System error, (OS Code 7):\r\n : ");
  EXPECT_LT(handlesTerm.EndedAt() - start, 1000ms) << "ended on SIGTERM, within the grace";
  EXPECT_EQ(ignoresTerm.Result(), "EOSError 137: System error, (OS Code 137):\r\nKilled : ");
}

}  // namespace
}  // namespace velmora
