#include "product_shared/console_log_lines.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "base/errors.h"
#include "streams/console_flag.h"
#include "support/test_output.h"

namespace velmora {
namespace {

using test::CaptureSink;

class LogLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousOutput_ = SetLogLineOutput(sink_);
    previousChannel_ =
        SetDebugChannel([this](const std::string& message) { debugMessages_.push_back(message); });
    ConsoleAvailable = true;
  }
  void TearDown() override {
    SetLogLineOutput(previousOutput_);
    SetDebugChannel(previousChannel_);
    ConsoleAvailable = false;
    MinLogLevel = LogLevel::WARNING;
    LogHook = nullptr;
  }

  std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
  std::vector<std::string> debugMessages_;
  std::shared_ptr<OutputSink> previousOutput_;
  DebugChannelFunction previousChannel_;
};

bool IsLine(const std::string& text, std::string_view level, std::string_view message) {
  const std::regex pattern("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\[" + std::string(level) +
                           "\\] " + std::string(message) + "\r\n");
  return std::regex_match(text, pattern);
}

TEST_F(LogLineTest, DefaultMinimumDropsDebugAndInfoEverywhere) {
  const std::pair<LogLevel, bool> cases[] = {
      {LogLevel::DEBUG, false}, {LogLevel::INFO, false},    {LogLevel::WARNING, true},
      {LogLevel::ERROR, true},  {LogLevel::CRITICAL, true},
  };
  for (const auto& [level, shown] : cases) {
    const std::string_view name = LogLevelNames[static_cast<std::size_t>(level)];
    LogLine("message", level);
    const std::string written = sink_->Take();
    EXPECT_EQ(IsLine(written, name, "message"), shown) << name << ": " << written;
    EXPECT_EQ(written.empty(), !shown) << name;
  }
  EXPECT_TRUE(debugMessages_.empty());
}

TEST_F(LogLineTest, LoweredMinimumSendsDebugToConsoleAndDebugChannel) {
  MinLogLevel = LogLevel::DEBUG;
  LogLine("fine detail", LogLevel::DEBUG);
  EXPECT_TRUE(IsLine(sink_->Take(), "DEBUG", "fine detail"));
  LogLine("", LogLevel::DEBUG);
  EXPECT_TRUE(IsLine(sink_->Take(), "DEBUG", ""));
  LogLine("not for the channel", LogLevel::INFO);
  EXPECT_EQ(debugMessages_, (std::vector<std::string>{"fine detail", ""}));
}

TEST_F(LogLineTest, HookTakesTheBareMessageInsteadOfTheConsole) {
  std::vector<std::string> hooked;
  LogHook = [&hooked](const std::string& message) { hooked.push_back(message); };
  MinLogLevel = LogLevel::DEBUG;
  LogLine("to the hook", LogLevel::ERROR);
  LogLine("debug too", LogLevel::DEBUG);
  EXPECT_EQ(hooked, (std::vector<std::string>{"to the hook", "debug too"}));
  EXPECT_EQ(sink_->Take(), "");
  EXPECT_EQ(debugMessages_, (std::vector<std::string>{"debug too"}));

  LogHook = [](const std::string&) { throw Exception("hook failed"); };
  EXPECT_THROW(LogLine("x", LogLevel::WARNING), Exception);
}

TEST_F(LogLineTest, WithoutConsoleOrHookTheMessageIsDropped) {
  ConsoleAvailable = false;
  EXPECT_NO_THROW(LogLine("lost", LogLevel::CRITICAL));
  EXPECT_EQ(sink_->Take(), "");
}

TEST(LogLineFormat, TwoDigitFieldsWithLeadingZerosOnA24HourClock) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 7;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 3;
  EXPECT_EQ(FormatLogLine(time, LogLevel::WARNING, "m"), "2026-01-07 09:05:03 [WARNING] m");
  time.tm_mon = 11;
  time.tm_mday = 31;
  time.tm_hour = 23;
  time.tm_min = 59;
  time.tm_sec = 58;
  EXPECT_EQ(FormatLogLine(time, LogLevel::CRITICAL, "100% done"),
            "2026-12-31 23:59:58 [CRITICAL] 100% done");
  time.tm_hour = 13;
  EXPECT_EQ(FormatLogLine(time, LogLevel::INFO, ""), "2026-12-31 13:59:58 [INFO] ");
}

}  // namespace
}  // namespace velmora
