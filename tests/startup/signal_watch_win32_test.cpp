// The console's control events reach the watch, in order, and set its handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "base/errors.h"
#include "base/native_handle_win32.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

bool WaitSet(NativeHandle handle) {
  return WaitForSingleObject(Win32Handle(handle), 5000) == WAIT_OBJECT_0;
}

TEST(SignalWatch, ConsoleEventsArriveInOrder) {
  // The tests run without a console; the events need one.
  AllocConsole();
  SignalWatch watch;
  ASSERT_NE(watch.ReadyHandle(), NullHandle);
  EXPECT_EQ(WaitForSingleObject(Win32Handle(watch.ReadyHandle()), 0), WAIT_TIMEOUT);
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    // Wine without a terminal behind its console delivers no events.
    GTEST_SKIP() << "this console delivers no control events";
  }
  ASSERT_TRUE(WaitSet(watch.ReadyHandle()));
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
  ASSERT_TRUE(WaitSet(watch.ReadyHandle()));
  const std::vector<StopSignal> arrived = watch.TakeArrived();
  ASSERT_EQ(arrived.size(), 2U);
  EXPECT_EQ(arrived[0].Request, StopRequest::Interrupt);
  EXPECT_EQ(arrived[0].Number, 2);
  EXPECT_EQ(arrived[1].Request, StopRequest::Terminate);
  EXPECT_EQ(arrived[1].Number, 21);
  EXPECT_TRUE(watch.TakeArrived().empty());
}

TEST(SignalWatch, OneWatchAtATime) {
  SignalWatch watch;
  EXPECT_THROW(SignalWatch second, Exception);
}

}  // namespace
}  // namespace velmora
