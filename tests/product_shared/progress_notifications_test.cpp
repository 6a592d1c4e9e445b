#include "product_shared/progress_notifications.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/errors.h"
#include "product_shared/console_log_lines.h"
#include "streams/console.h"
#include "support/test_output.h"

namespace velmora {
namespace {

using test::CaptureSink;

class NotificationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MinLogLevel = LogLevel::WARNING;
    LogHook = nullptr;
  }
  std::shared_ptr<ConsoleProgressNotification> Make(const std::string& title, std::int64_t max) {
    ConsoleProgressNotifications factory(sink_);
    auto made = std::dynamic_pointer_cast<ConsoleProgressNotification>(
        factory.NewNotification(title, "starting", max));
    sink_->Take();
    return made;
  }
  std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
};

TEST_F(NotificationTest, ProgressWipesAndRewritesTheLine) {
  const auto n = Make("Copy", -5);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Max(), 0);
  const std::string& blank = n->BlankLine();
  n->Progress(3, -1);
  EXPECT_EQ(sink_->Take(), blank + "\rCopy: progress 3 of 0\r");
  n->Progress(4000000000LL, 9000000000LL);
  EXPECT_EQ(n->Max(), 9000000000LL);
  EXPECT_EQ(sink_->Take(), blank + "\rCopy: progress 4000000000 of 9000000000\r");
  n->Progress(-7, -1);
  EXPECT_EQ(sink_->Take(), blank + "\rCopy: progress -7 of 9000000000\r");

  const auto percent = Make("100% %d%s %n", 2);
  percent->Progress(1, -1);
  EXPECT_EQ(sink_->Take(), percent->BlankLine() + "\r100% %d%s %n: progress 1 of 2\r");
}

TEST_F(NotificationTest, ProgressMessageLineEndsAndTitlePrefix) {
  struct Case {
    std::string Title;
    std::int64_t Max;
    std::string Message;
    std::int64_t Current;
    std::string Expected;  // "#" stands for the wipe line
  };
  const Case cases[] = {
      {"Copy", 0, "file", 0, "\r\nCopy: #\rfile progress 0 of 0\r\r\n"},
      {"Copy", 0, "file", 2, "Copy: #\rfile progress 2 of 0\r\r\n"},
      {"Copy", 10, "file", 5, "Copy: #\rfile progress 5 of 10\r"},
      {"Copy", 10, "file", 10, "Copy: #\rfile progress 10 of 10\r\r\n"},
      {"Copy", 10, "file", 0, "\r\nCopy: #\rfile progress 0 of 10\r"},
      {"Copy", 0, "file", -1, "Copy: #\rfile\r"},
      {"Copy", 10, "file", -1, "Copy: #\rfile\r"},
      {"Copy", 10, "Copy of a", 3, "#\rCopy of a progress 3 of 10\r"},
      {"Copy", 10, "COPY of a", 3, "Copy: #\rCOPY of a progress 3 of 10\r"},
      {"", 10, "any", 3, ": #\rany progress 3 of 10\r"},
      {"50%", 10, "%s %d", 3, "50%: #\r%s %d progress 3 of 10\r"},
  };
  for (const Case& c : cases) {
    const auto n = Make(c.Title, c.Max);
    n->ProgressMessage(c.Message, c.Current);
    std::string expected = c.Expected;
    expected.replace(expected.find('#'), 1, n->BlankLine());
    EXPECT_EQ(sink_->Take(), expected) << c.Title << " / " << c.Message << " / " << c.Current;
  }
}

TEST_F(NotificationTest, LogsStartFinishAndDestroyThroughLogLine) {
  std::vector<std::string> logged;
  LogHook = [&logged](const std::string& message) { logged.push_back(message); };
  {
    const auto n = Make("Job", 3);
    EXPECT_FALSE(n->Cancelled());
    n->Finish();
    EXPECT_FALSE(n->Cancelled());
    n->Progress(1, -1);
  }
  EXPECT_TRUE(logged.empty()) << "INFO and DEBUG are below the default minimum";
  sink_->Take();

  MinLogLevel = LogLevel::DEBUG;
  {
    const auto n = Make("Job", 3);
    const auto second = n;
    n->Finish();
    EXPECT_EQ(sink_->Take(), "") << "Finish writes nothing on the console";
    EXPECT_EQ(logged, (std::vector<std::string>{"Job: starting", "Job: Finish"}));
  }
  EXPECT_EQ(logged.back(), "Job: destroy");
  EXPECT_EQ(logged.size(), 3U);
}

TEST_F(NotificationTest, FactoryIsMadeAndReleasedByTheModule) {
  StartUpNotifications();
  ASSERT_NE(ProgressNotifications, nullptr);
  const auto one = ProgressNotifications->NewNotification("a", "b", 1);
  const auto two = ProgressNotifications->NewNotification("a", "b", 1);
  EXPECT_NE(one, two);
  const std::weak_ptr<IProgressNotifications> factory = ProgressNotifications;
  ShutDownNotifications();
  EXPECT_EQ(ProgressNotifications, nullptr);
  EXPECT_TRUE(factory.expired());
  EXPECT_EQ(one.use_count(), 1);
}

TEST(ConsoleWidthTest, RuleForTheQueriedColumns) {
  EXPECT_EQ(ConsoleWidthFrom(true, 120), 120);
  EXPECT_EQ(ConsoleWidthFrom(true, 10), 10);
  EXPECT_EQ(ConsoleWidthFrom(true, 9), 80);
  EXPECT_EQ(ConsoleWidthFrom(true, 0), 80);
  EXPECT_EQ(ConsoleWidthFrom(false, 120), 80);
}

}  // namespace
}  // namespace velmora
