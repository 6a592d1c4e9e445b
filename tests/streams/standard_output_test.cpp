// The diagnostics' writes to the real standard output, on every platform.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "product_shared/console_log_lines.h"
#include "product_shared/progress_notifications.h"
#include "streams/console.h"
#include "streams/console_flag.h"
#ifdef _WIN32
#include "support/win32_output.h"
#else
#include "support/posix_output.h"
#endif

namespace velmora {
namespace {

TEST(StandardOutput, FailedWriteRaisesTheSystemError) {
  const auto previous = SetLogLineOutput(StandardOutputSink());
  ConsoleAvailable = true;
  {
    const test::FailingStandardOutput failing;
    ASSERT_TRUE(failing.Ready());
    try {
      LogLine("no room", LogLevel::CRITICAL);
      ADD_FAILURE() << "no exception";
    } catch (const EOSError& error) {
      EXPECT_EQ(error.Code(), test::FailingStandardOutput::ExpectedCode);
    }
    ConsoleProgressNotifications factory;
    const auto n = factory.NewNotification("t", "m", 1);
    EXPECT_THROW(n->Progress(0, -1), EOSError);
    EXPECT_THROW(n->ProgressMessage("m", 0), EOSError);
    EXPECT_EQ(ConsoleWidth(), 80) << "not a console";
  }
  ConsoleAvailable = false;
  SetLogLineOutput(previous);
}

}  // namespace
}  // namespace velmora
