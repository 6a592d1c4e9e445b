// StopRunningChildren on Windows: each child's job is ended at once with exit code 1223.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "base/os_error.h"
#include "exec_test_support.h"
#include "running_children_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::BackgroundRun;
using exec_test::Clock;
using exec_test::Helper;
using exec_test::StopRunningChildrenTest;

TEST_F(StopRunningChildrenTest, EndsEachChildsJobAtOnceWithExitCode1223) {
  BackgroundRun first(Helper("grandchild 30000 text ready sleep 30000"));
  BackgroundRun second(Helper("text ready sleep 30000"));
  const bool ready = first.WaitUntilReady() && second.WaitUntilReady();
  ASSERT_TRUE(ready);
  const DWORD id = std::stoul(first.Partial());
  const HANDLE grandchild = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  ASSERT_NE(grandchild, nullptr);

  const auto start = Clock::now();
  Stop(10s);
  EXPECT_LT(Clock::now() - start, 2s) << "no grace is waited for";
  const std::string ended =
      "EOSError 1223: System error, (OS Code 1223):\r\n" + SystemErrorText(ERROR_CANCELLED) + " : ";
  EXPECT_EQ(first.Result(), ended);
  EXPECT_EQ(second.Result(), ended);
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(grandchild, 2000), WAIT_OBJECT_0);
  GetExitCodeProcess(grandchild, &code);
  EXPECT_EQ(code, ERROR_CANCELLED);
  CloseHandle(grandchild);
}

}  // namespace
}  // namespace velmora
