// The console view in the console session, under the real window controller and worker, with
// the loop's posted operations pumped on this thread: the lines of both modes, the status line
// on a terminal, a reader that goes away, the runs that end before any task, and which thread
// runs what.
#include "console/console_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/exit_status.h"
#include "base/utf8_text.h"
#include "console/console_session.h"
#include "run/main_thread_queue.h"
#include "support/scratch_folder.h"
#include "support/terminal_screen.h"

namespace velmora {
namespace {

class StringSink : public OutputSink {
 public:
  void Write(std::string_view text) override {
    if (broken) {
      throw EOSError("the reader has gone", 32);
    }
    if (written.empty()) {
      firstWriter = std::this_thread::get_id();
    }
    written += text;
  }
  std::string written;
  std::thread::id firstWriter;
  bool broken = false;
};

class QueueLoop : public IConsoleLoop {
 public:
  explicit QueueLoop(test::MainThreadQueue& queue) : queue_(queue) {}
  void Post(std::function<void()> operation) override { queue_.Post(std::move(operation)); }
  void Quit() override {
    queue_.Post([this] { quit = true; });
  }
  // Ticks come when the test calls tick.
  void StartTicker(std::chrono::milliseconds period, std::function<void()> ticker) override {
    tickerStartedOn = std::this_thread::get_id();
    tickPeriod = period;
    tick = std::move(ticker);
  }
  void StopTicker() override { tick = nullptr; }
  bool quit = false;
  std::chrono::milliseconds tickPeriod{0};
  std::function<void()> tick;
  std::thread::id tickerStartedOn;

 private:
  test::MainThreadQueue& queue_;
};

// "fail:TEXT" fails with TEXT, "out:TEXT" prints TEXT; anything else prints "ok".
std::string FakeRun(const std::string& commandLine) {
  if (commandLine.rfind("fail:", 0) == 0) {
    throw Exception(commandLine.substr(5));
  }
  if (commandLine.rfind("out:", 0) == 0) {
    return commandLine.substr(4);
  }
  return "ok";
}

// The console session on a string, its loop's posted operations pumped on this thread.
class ConsoleHarness {
 public:
  ConsoleHarness() = default;
  ConsoleHarness(const ConsoleHarness&) = delete;
  ConsoleHarness& operator=(const ConsoleHarness&) = delete;

  // Runs `json` as the task document until the view ends the loop; the exit status.
  int Run(const std::string& json, ConsoleMode mode, bool terminal = false, int width = 80) {
    std::ofstream(file_.Path(), std::ios::binary) << json;
    session_ = std::make_unique<ConsoleSession>(
        mode, std::vector<std::string>{"velmora", "--json=" + file_.Path().string()},
        [this](const std::string& commandLine) {
          ++commandsRun;
          return FakeRun(commandLine);
        },
        errors, loop, ConsoleOutput{.Sink = sink, .Terminal = terminal, .Width = width});
    session_->Show();
    EXPECT_TRUE(queue.PumpUntil([this] { return loop.quit; }));
    return session_->Finish();
  }

  const ConsoleView& View() const { return session_->View(); }

  test::MainThreadQueue queue;
  QueueLoop loop{queue};
  std::shared_ptr<StringSink> sink = std::make_shared<StringSink>();
  std::ostringstream errors;
  std::atomic<int> commandsRun{0};

 private:
  test::ScratchPath file_{"velmora_console", ".json"};
  std::unique_ptr<ConsoleSession> session_;
};

// A passed-over item, a failure, an output that only looks like a failure, and a description
// and an error text with line breaks in them.
const char* const MixedTasks = R"({"title":"t","description":"d","canclose":false,"tasks":[
  {"description":"a","command":"out:first\r\nsecond"},
  "passed over",
  {"description":"b","command":"fail:boom"},
  {"description":"c","command":"out:EXCEPTION : not a failure"},
  {"description":"two\r\nlines","command":"fail:System error, (OS Code 2):\r\nNo such file"}]})";

TEST(ConsoleView, ProgressModePrintsATaskLineAndTheFailures) {
  ConsoleHarness run;
  EXPECT_EQ(run.Run(MixedTasks, ConsoleMode::Progress), FailedExitStatus);
  EXPECT_EQ(run.sink->written,
            "[1/5] a\n"
            "[2/5] b\n"
            "EXCEPTION : boom\n"
            "[3/5] c\n"
            "[4/5] two lines\n"
            "EXCEPTION : System error, (OS Code 2):\n"
            "No such file\n");
  EXPECT_EQ(run.errors.str(), "");
}

TEST(ConsoleView, LogModePrintsTheLinesOfTheLogArea) {
  ConsoleHarness run;
  EXPECT_EQ(run.Run(MixedTasks, ConsoleMode::Log), FailedExitStatus);
  EXPECT_EQ(run.sink->written,
            "===================\n"
            "TASK 1 : a\n"
            "COMMAND : out:first\n"
            "second\n"
            "Done.\n"
            "With result command:\n"
            "first\n"
            "second\n"
            "===================\n"
            "TASK 2 : b\n"
            "COMMAND : fail:boom\n"
            "EXCEPTION : boom\n"
            "===================\n"
            "TASK 3 : c\n"
            "COMMAND : out:EXCEPTION : not a failure\n"
            "Done.\n"
            "With result command:\n"
            "EXCEPTION : not a failure\n"
            "===================\n"
            "TASK 4 : two\n"
            "lines\n"
            "COMMAND : fail:System error, (OS Code 2):\n"
            "No such file\n"
            "EXCEPTION : System error, (OS Code 2):\n"
            "No such file\n");
}

// Each task's line replaces the one before; a failure keeps its task's line above it (drawn
// late, without an earlier task's times); no line reaches the last two columns, so none wraps;
// the run ends on the run's end line and a line end.
TEST(ConsoleView, OnATerminalTheTaskLineIsRewrittenInPlace) {
  const int width = 50;
  ConsoleHarness run;
  EXPECT_EQ(run.Run(R"({"title":"t","description":"d","canclose":false,"tasks":[
    {"description":"a","command":"x"},{"description":"b","command":"fail:boom"},
    {"description":"c","command":"x"},
    {"description":"été à la plage, longtemps","command":"x"}]})",
                    ConsoleMode::Progress, true, width),
            FailedExitStatus);
  EXPECT_EQ(test::TerminalScreen(run.sink->written),
            (std::vector<std::string>{"[2/4] b", "EXCEPTION : boom",
                                      "[4/4] [##########] 100%  0:00  4 tasks: 3 succe…"}));
  EXPECT_EQ(run.sink->written.back(), '\n');
}

RunTimes Times(long long elapsedMs, std::optional<long long> leftMs) {
  RunTimes times{.Elapsed = std::chrono::milliseconds(elapsedMs), .Left = {}};
  if (leftMs) {
    times.Left = std::chrono::milliseconds(*leftMs);
  }
  return times;
}

TEST(ConsoleViewText, StatusLineFitsTheTerminal) {
  struct Case {
    const char* Name;
    int Step;
    std::string Description;
    std::optional<RunTimes> Times;
    std::size_t Columns;
    std::string Line;
  };
  const Case cases[] = {
      {"share by time", 2, "copy", Times(30000, 90000), 78,
       "[2/4] [##........]  25%  0:30  ~1:30  copy"},
      {"left rounded up, elapsed down", 4, "last", Times(61999, 1), 78,
       "[4/4] [#########.]  99%  1:01  ~0:01  last"},
      {"no estimate yet: share by tasks", 3, "x", Times(5500, std::nullopt), 78,
       "[3/4] [#####.....]  50%  0:05  ~?:??  x"},
      {"hours", 1, "x", Times(3723000, 0), 78, "[1/4] [##########] 100%  1:02:03  ~0:00  x"},
      {"elided to the width", 2, "a long description", Times(0, 0), 44,
       "[2/4] [..........]   0%  0:00  ~0:00  a lon\xE2\x80\xA6"},
      {"wide characters counted twice", 2, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", Times(0, 0), 42,
       "[2/4] [..........]   0%  0:00  ~0:00  \xE6\x97\xA5\xE2\x80\xA6"},
      {"exactly fitting", 2, "abc", Times(0, 0), 41, "[2/4] [..........]   0%  0:00  ~0:00  abc"},
      {"line breaks and control characters as blanks", 2, "a\r\nb\tc\x1B[1m", Times(0, 0), 78,
       "[2/4] [..........]   0%  0:00  ~0:00  a b c [1m"},
      {"too narrow for the times", 2, "abc", Times(0, 0), 12, "[2/4] [....."},
      {"no times", 2, "abcdef", std::nullopt, 10, "[2/4] abc\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusLine(c.Step, 4, c.Description, c.Times, c.Columns), c.Line) << c.Name;
    EXPECT_LE(Utf8Columns(StatusLine(c.Step, 4, c.Description, c.Times, c.Columns)), c.Columns)
        << c.Name;
  }
}

TEST(ConsoleViewText, RunEndLineTellsTheWholeRun) {
  struct Case {
    const char* Name;
    int Step;
    TaskCounts Counts;
    long long ElapsedMs;
    bool Completed;
    std::size_t Columns;
    std::string Line;
  };
  const Case cases[] = {
      {"completed with a failure",
       4,
       {.Tasks = 4, .Succeeded = 3, .Failed = 1},
       83500,
       true,
       78,
       "[4/4] [##########] 100%  1:23  4 tasks: 3 succeeded, 1 failed"},
      {"stopped: the bar by the tasks that ended",
       2,
       {.Tasks = 4, .Succeeded = 1, .Stopped = 1},
       5000,
       false,
       78,
       "[2/4] [#####.....]  50%  0:05  4 tasks: 1 succeeded, 1 stopped, 2 not run"},
      {"the summary elided",
       1,
       {.Tasks = 1, .Succeeded = 1},
       0,
       true,
       33,
       "[1/4] [##########] 100%  0:00  1…"},
  };
  for (const Case& c : cases) {
    RunEnd end;
    end.Counts = c.Counts;
    end.Elapsed = std::chrono::milliseconds(c.ElapsedMs);
    end.Completed = c.Completed;
    EXPECT_EQ(RunEndLine(c.Step, 4, end, c.Columns), c.Line) << c.Name;
  }
}

// A task that started and ended between two draws is drawn without times: the last ones read
// were an earlier task's.
TEST(ConsoleView, ALateDrawShowsNoEarlierTasksTimes) {
  test::MainThreadQueue queue;
  QueueLoop loop(queue);
  auto sink = std::make_shared<StringSink>();
  std::optional<RunTimes> times = Times(0, std::nullopt);
  ConsoleView view(ConsoleMode::Progress, sink, true, 60, loop);
  view.SetRunTimes([&times] { return times; });
  view.SetProgressMax(2);
  view.SetCurrentTaskCaption("first");
  view.SetProgressPosition(1);
  view.SetCurrentTaskCaption("second");
  view.SetProgressPosition(2);
  times = std::nullopt;
  view.EndStatusLine();
  EXPECT_EQ(test::TerminalScreen(sink->written).back(), "[2/2] second");
}

// The ticker redraws the line while a task runs, only when its text has changed; a task that
// starts right after a draw waits for the next tick, and a line not drawn yet is drawn before
// the line ends.
TEST(ConsoleView, OnATerminalTheTickerRedrawsTheStatusLine) {
  test::MainThreadQueue queue;
  QueueLoop loop(queue);
  auto sink = std::make_shared<StringSink>();
  std::optional<RunTimes> times = Times(0, std::nullopt);
  {
    ConsoleView view(ConsoleMode::Progress, sink, true, 60, loop);
    view.SetRunTimes([&times] { return times; });
    view.SetProgressMax(2);
    view.SetCurrentTaskCaption("first");
    view.SetProgressPosition(1);
    ASSERT_TRUE(loop.tick);
    EXPECT_EQ(loop.tickPeriod, StatusTickPeriod);
    const auto screen = [&sink] { return test::TerminalScreen(sink->written).back(); };
    EXPECT_EQ(screen(), "[1/2] [..........]   0%  0:00  ~?:??  first");

    times = Times(400, std::nullopt);
    const std::size_t before = sink->written.size();
    loop.tick();
    EXPECT_EQ(sink->written.size(), before);  // the same text
    times = Times(1000, std::nullopt);
    loop.tick();
    EXPECT_EQ(screen(), "[1/2] [..........]   0%  0:01  ~?:??  first");

    view.SetCurrentTaskCaption("second");
    times = Times(1100, 900);
    view.SetProgressPosition(2);
    EXPECT_EQ(screen(), "[1/2] [..........]   0%  0:01  ~?:??  first");
    loop.tick();
    EXPECT_EQ(screen(), "[2/2] [#####.....]  55%  0:01  ~0:01  second");

    // Between tasks the line stays as it is.
    times = std::nullopt;
    loop.tick();
    EXPECT_EQ(screen(), "[2/2] [#####.....]  55%  0:01  ~0:01  second");
    view.EndStatusLine();
    EXPECT_EQ(sink->written.back(), '\n');
  }
  EXPECT_FALSE(loop.tick);
}

// While a task has the terminal the status line is ended and neither a tick nor a task's start
// draws it; once the terminal is back it is drawn again at once, with what changed meanwhile.
TEST(ConsoleView, ALentTerminalPausesTheStatusLine) {
  test::MainThreadQueue queue;
  QueueLoop loop(queue);
  auto sink = std::make_shared<StringSink>();
  std::optional<RunTimes> times = Times(0, std::nullopt);
  ConsoleView view(ConsoleMode::Progress, sink, true, 60, loop);
  view.SetRunTimes([&times] { return times; });
  view.SetProgressMax(2);
  view.SetCurrentTaskCaption("asks");
  view.SetProgressPosition(1);
  ASSERT_TRUE(loop.tick);

  view.SetTerminalLent(true);
  EXPECT_TRUE(sink->written.ends_with("asks\r\n")) << sink->written;
  const std::size_t paused = sink->written.size();
  times = Times(3000, std::nullopt);
  loop.tick();
  view.SetCurrentTaskCaption("asks");
  EXPECT_EQ(sink->written.size(), paused);

  view.SetTerminalLent(false);
  const std::vector<std::string> screen = test::TerminalScreen(sink->written);
  ASSERT_EQ(screen.size(), 2U) << sink->written;
  EXPECT_EQ(screen[0], "[1/2] [..........]   0%  0:00  ~?:??  asks");
  EXPECT_EQ(screen[1], "[1/2] [..........]   0%  0:03  ~?:??  asks");
}

// On a pipe or a file nothing ticks.
TEST(ConsoleView, OffATerminalNothingTicks) {
  test::MainThreadQueue queue;
  QueueLoop loop(queue);
  auto sink = std::make_shared<StringSink>();
  ConsoleView view(ConsoleMode::Progress, sink, false, 60, loop);
  view.SetRunTimes([] { return Times(1000, 1000); });
  view.SetProgressMax(1);
  view.SetCurrentTaskCaption("only");
  view.SetProgressPosition(1);
  EXPECT_FALSE(loop.tick);
  EXPECT_EQ(sink->written, "[1/1] only\n");
}

TEST(ConsoleViewText, FitToColumnsCutsBetweenCharacters) {
  struct Case {
    std::string Text;
    std::size_t Columns;
    std::string Fitted;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"ab", 9, "ab"},
      {"éèà", 2, "éè"},
      {"a\xE2\x82\xAC"
       "b",
       2, "a\xE2\x82\xAC"},
      {"abc", 0, ""},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 3, "\xE6\x97\xA5"},  // wide: two columns each
      {"e\xCC\x81x", 1, "e\xCC\x81"},                   // the mark stays with its letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToColumns(c.Text, c.Columns), c.Fitted) << c.Text << " " << c.Columns;
  }
}

// The worker's events run on the worker, with no turn of the loop between a task's end and the
// next start; the ticker it asks for starts on the loop's thread, where it then ticks, and draws
// nothing once the run's end is drawn.
TEST(ConsoleSession, TheWorkersEventsRunOnTheWorkerAndTheTickerOnTheLoop) {
  ConsoleHarness run;
  EXPECT_EQ(run.Run(R"({"title":"t","description":"d","canclose":false,"tasks":[
    {"description":"a","command":"x"},{"description":"b","command":"x"}]})",
                    ConsoleMode::Progress, true),
            SucceededExitStatus);
  EXPECT_EQ(run.commandsRun, 2);
  EXPECT_NE(run.sink->firstWriter, std::thread::id());
  EXPECT_NE(run.sink->firstWriter, std::this_thread::get_id());
  EXPECT_EQ(run.loop.tickerStartedOn, std::this_thread::get_id());
  ASSERT_TRUE(run.loop.tick);
  const std::string ended = run.sink->written;
  run.loop.tick();
  EXPECT_EQ(run.sink->written, ended);
  EXPECT_EQ(test::TerminalScreen(ended).back(),
            "[2/2] [##########] 100%  0:00  2 tasks: 2 succeeded");
}

TEST(ConsoleView, AReaderThatGoesAwayStopsTheOutputNotTheRun) {
  ConsoleHarness run;
  run.sink->broken = true;
  EXPECT_EQ(run.Run(R"({"title":"t","description":"d","canclose":false,"tasks":[
    {"description":"a","command":"x"},{"description":"b","command":"x"},
    {"description":"c","command":"x"}]})",
                    ConsoleMode::Log),
            SucceededExitStatus);
  EXPECT_EQ(run.commandsRun, 3);
  EXPECT_TRUE(run.View().OutputFailed());
}

// A run that ends before any task: the close asked for while the run is set up, and the
// error box, whose only choice is to end the program, each end the loop. The message is
// printed once.
TEST(ConsoleView, RunsEndingBeforeAnyTaskEndTheLoop) {
  struct Case {
    const char* Json;
    const char* Errors;
  };
  const Case cases[] = {
      {"not json", "is not a JSON object or array"},
      {"{}", "is an empty object"},
      {R"({"description":"d","canclose":true,"tasks":[{"description":"a","command":"x"}]})",
       "velmora: [title] property not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    ConsoleHarness run;
    EXPECT_EQ(run.Run(c.Json, ConsoleMode::Progress), NoDocumentExitStatus);
    const std::string errors = run.errors.str();
    EXPECT_NE(errors.find(c.Errors), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_EQ(run.commandsRun, 0);
    EXPECT_EQ(run.sink->written, "");
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The live mode's output in --console=log: a file or a pipe gets the bytes as written, and a
// line end after a last line left open; a terminal gets the lines a display shows, the line
// being written redrawn in place within the width, the colours gone. --console shows none of
// it.
TEST(ConsoleView, LiveOutputAsWrittenOnAPipeAsLinesOnATerminal) {
  const std::vector<std::pair<OutputStream, std::string>> pieces = {
      {OutputStream::Output, "one\n"},      {OutputStream::Error, "err\n"},
      {OutputStream::Output, "\x1B[32mgr"}, {OutputStream::Output, "een\x1B[0m\n"},
      {OutputStream::Output, "10%\r"},      {OutputStream::Output, "20%\r100%\n"},
      {OutputStream::Output, "par"},        {OutputStream::Output, "tial"},
  };
  std::string written;
  for (const auto& piece : pieces) {
    written += piece.second;
  }
  struct Case {
    ConsoleMode Mode;
    bool Terminal;
    std::string Expected;  // what the terminal shows, or the bytes written
  };
  for (const Case& c : {
           Case{ConsoleMode::Log, false, "COMMAND : x\n" + written + "\nDone.\n"},
           Case{ConsoleMode::Log, true, "COMMAND : x\none\nerr\ngreen\n100%\npartial\nDone."},
           Case{ConsoleMode::Progress, false, ""},
       }) {
    test::MainThreadQueue queue;
    QueueLoop loop(queue);
    auto sink = std::make_shared<StringSink>();
    ConsoleView view(c.Mode, sink, c.Terminal, 12, loop);
    view.AppendLog("COMMAND : x");
    std::vector<std::string> openLines;
    for (const auto& [stream, bytes] : pieces) {
      view.AppendLiveOutput(stream, bytes);
      openLines.push_back(c.Terminal ? test::TerminalScreen(sink->written).back() : "");
    }
    view.EndLiveOutput();
    view.AppendLog("Done.");
    if (!c.Terminal) {
      EXPECT_EQ(sink->written, c.Expected);
      continue;
    }
    std::string screen;
    for (const std::string& row : test::TerminalScreen(sink->written)) {
      screen += (screen.empty() ? "" : "\n") + row;
    }
    EXPECT_EQ(screen, c.Expected);
    EXPECT_EQ(sink->written.find("\x1B[32m"), std::string::npos);
    // The progress line and the partial one as they stood on the terminal meanwhile.
    EXPECT_EQ(openLines[4], "10%");
    EXPECT_EQ(openLines[6], "par");
  }
}

}  // namespace
}  // namespace velmora
