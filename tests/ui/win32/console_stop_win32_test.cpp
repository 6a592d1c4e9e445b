// The console run's allowed interrupt on Windows, with a cmd.exe task that would write a mark
// later: the task's job is ended (cmd.exe and its ping), no later task starts, the status is 1.
// Wine delivers no console control events, so the interrupt is the session's own call, as the
// Ctrl+C's answer makes it. A program of its own: after the stop no command starts in it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "console/console_loop.h"
#include "console/console_session.h"
#include "report/run_report.h"
#include "run/task_command.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

class NoOutput : public OutputSink {
 public:
  void Write(std::string_view /*text*/) override {}
};

TEST(ConsoleStop, AnAllowedInterruptEndsTheRunningTasksJob) {
  const test::ScratchFolder folder("velmora-stop");
  const std::string dir = folder.Utf8();
  std::string escaped;
  for (const char c : dir) {
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  const std::string document = dir + "\\tasks.json";
  std::ofstream(document)
      << R"({"title":"t","description":"d","canclose":true,"tasks":[{"description":"slow",)"
      << R"("command":"cmd.exe /C \"echo x>)" << escaped
      << R"(\\started& ping -n 6 127.0.0.1 >nul& )"
      << R"(echo late>)" << escaped << R"(\\late\""},{"description":"second","command":)"
      << R"("cmd.exe /C \"echo x>)" << escaped << R"(\\second\""}]})";

  ConsoleLoop loop;
  std::ostringstream errors;
  ConsoleSession session(ConsoleMode::Progress, {"velmora", "--json=" + document}, RunTaskCommand,
                         errors, loop, ConsoleOutput{.Sink = std::make_shared<NoOutput>()},
                         StopTaskCommands);
  const auto marked = [&dir](const char* name) {
    return std::filesystem::exists(std::filesystem::path(dir) / name);
  };
  std::thread interrupter([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!marked("started") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    loop.Post([&session] { session.Interrupt(); });
  });
  session.Show();
  const auto begin = std::chrono::steady_clock::now();
  loop.Run();
  interrupter.join();
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(session.Controller().Outcome(), RunOutcome::Closed);
  EXPECT_EQ(errors.str(), "velmora: stopping the running task; Ctrl+C again ends it at once\n");
  std::this_thread::sleep_until(begin + std::chrono::seconds(7));
  EXPECT_TRUE(marked("started"));
  EXPECT_FALSE(marked("late"));
  EXPECT_FALSE(marked("second"));
}

}  // namespace
}  // namespace velmora
