// The built program (VELMORA_PROGRAM) in the console: its lines on a pipe and on a
// pseudo-terminal, Ctrl+C typed on that terminal, its exit statuses beside the window's for the
// same documents, a reader that goes away, --help and --version. Unless a case says otherwise
// the program runs with no display in its environment and no Qt platform chosen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf8_text.h"
#include "program_child.h"
#include "startup/info_request.h"
#include "startup/usage_text.h"
#include "support/terminal_screen.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ReadFile;
using velmora::test::WaitFor;

// Where the program's standard output goes.
enum class Output {
  File,        // DIR/stdout, and standard error to DIR/stderr
  Full,        // /dev/full, which refuses every write; standard error to DIR/stderr
  Closed,      // standard output and standard error closed
  ReaderGone,  // a pipe whose reading end is closed at once; standard error to DIR/stderr
};

class ConsoleProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (master_ >= 0) {
      close(master_);
    }
  }

  // A document of tasks given as (description, command) pairs; the commands are written as
  // JSON text already, "DIR" standing for the scratch folder.
  std::string Document(bool canClose,
                       const std::vector<std::pair<std::string, std::string>>& tasks) {
    std::string json = R"({"title":"t","description":"d","canclose":)";
    json += canClose ? "true" : "false";
    json += R"(,"tasks":[)";
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      json += i == 0 ? "{" : ",{";
      json += R"("description":")" + tasks[i].first + R"(","command":")" + tasks[i].second;
      json += "\"}";
    }
    return WriteDocument(json + "]}");
  }

  std::string WriteDocument(const std::string& json) {
    const fs::path path = dir_ / "tasks.json";
    std::ofstream(path) << scratch_.Expand(json);
    return path.string();
  }

  // The environment of this process without a display or a chosen Qt platform, plus `extra`.
  static std::vector<std::string> Environment(std::vector<std::string> extra) {
    return velmora::test::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                                             std::move(extra));
  }

  std::vector<std::string> Argv(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{VELMORA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  // Starts the program as a shell starts a foreground command: default signal actions, none
  // blocked.
  void Start(const std::vector<std::string>& arguments, Output output = Output::File,
             const std::vector<std::string>& extraEnvironment = {}) {
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (output) {
      case Output::File:
        posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
      case Output::Full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
      case Output::Closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        posix_spawn_file_actions_addclose(&actions, 2);
        break;
      case Output::ReaderGone:
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        break;
    }
    if (output != Output::Closed) {
      posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!input_.empty()) {
      posix_spawn_file_actions_addopen(&actions, 0, input_.c_str(), O_RDONLY, 0);
    }
    const int spawned = velmora::test::SpawnLikeAShell(pid_, Argv(arguments),
                                                       Environment(extraEnvironment), actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[0] >= 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    ASSERT_EQ(spawned, 0);
  }

  // Starts the program on a new pseudo-terminal `columns` wide, as its session's controlling
  // terminal; standard error goes to DIR/stderr.
  void StartOnTerminal(const std::vector<std::string>& arguments, unsigned short columns,
                       const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> argv = Argv(arguments);
    std::vector<std::string> environment = Environment(extraEnvironment);
    std::vector<char*> argPointers = velmora::test::PointersTo(argv);
    std::vector<char*> envPointers = velmora::test::PointersTo(environment);
    const std::string errors = (dir_ / "stderr").string();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // Only calls that are safe after fork until the program is replaced.
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 2);
      }
      execve(argv[0].c_str(), argPointers.data(), envPointers.data());
      _exit(127);
    }
  }

  // Moves what the program wrote on its terminal so far into `terminal_`, waiting up to 10 ms.
  void ReadTerminal() {
    pollfd watched{master_, POLLIN, 0};
    if (poll(&watched, 1, 10) <= 0) {
      return;
    }
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      terminal_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // The exit status, or -1 when the program did not end by itself in time (it is killed) or
  // died of a signal. On a terminal, everything it wrote is read meanwhile.
  int Wait() {
    const int status = velmora::test::WaitForExit(pid_, [this] { Pump(); });
    for (std::size_t before = 0; master_ >= 0 && before != terminal_.size();) {
      before = terminal_.size();
      ReadTerminal();
    }
    return status;
  }

  void Pump() {
    if (master_ >= 0) {
      ReadTerminal();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  bool Marked(const std::string& name) const { return fs::exists(dir_ / name); }
  std::string Out() const { return ReadFile(dir_ / "stdout"); }
  std::string Errors() const { return ReadFile(dir_ / "stderr"); }
  std::string Marks() const { return ReadFile(dir_ / "marks"); }

  // A command left running by a closed run is killed with the folder.
  velmora::test::ProgramScratch scratch_{"velmora-console"};
  fs::path dir_ = scratch_.Path();
  // The file the next Start gives the program as its standard input, when not empty.
  fs::path input_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string terminal_;
};

// Commands as JSON text: one that succeeds printing two lines, one that cannot start, one
// that prints what only looks like a failure.
const std::vector<std::pair<std::string, std::string>> ThreeTasks = {
    {"first", R"(sh -c \"echo one; echo two\")"},
    {"second", "velmora-no-such-command"},
    {"third", R"(sh -c \"echo EXCEPTION : not one\")"},
};

TEST_F(ConsoleProgramTest, LinesOnAPipeWithoutADisplay) {
  const std::string document = Document(false, ThreeTasks);
  struct Case {
    std::vector<std::string> Arguments;
    std::string Out;
    std::string Errors;
  };
  const std::string progress =
      "[1/3] first\n"
      "[2/3] second\n"
      "EXCEPTION : System error, (OS Code 2):\n"
      "No such file or directory\n"
      "[3/3] third\n";
  const Case cases[] = {
      {{"--console", "--json=" + document}, progress, ""},
      {{"-j", document, "--console=log"},
       "===================\n"
       "TASK 1 : first\n"
       "COMMAND : sh -c \"echo one; echo two\"\n"
       "Done.\n"
       "With result command:\n"
       "one\ntwo\n\n"
       "===================\n"
       "TASK 2 : second\n"
       "COMMAND : velmora-no-such-command\n"
       "EXCEPTION : System error, (OS Code 2):\n"
       "No such file or directory\n"
       "===================\n"
       "TASK 3 : third\n"
       "COMMAND : sh -c \"echo EXCEPTION : not one\"\n"
       "Done.\n"
       "With result command:\n"
       "EXCEPTION : not one\n\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    Start(c.Arguments);
    EXPECT_EQ(Wait(), 1);
    EXPECT_EQ(Out(), c.Out);
    EXPECT_EQ(Errors(), c.Errors);
  }
}

// The same documents end with the same status in the console as in the window (offscreen);
// where the window shows the error box, its choice to end the program (here SIGINT, which
// makes that choice) gives the status that the console run gives by itself.
TEST_F(ConsoleProgramTest, ExitStatusesAreTheWindows) {
  struct Case {
    const char* Name;
    std::string Json;
    int Status;
    bool ErrorBox;
  };
  const std::string tasks = R"("tasks":[{"description":"a","command":"true"},)"
                            R"({"description":"b","command":"COMMAND"}])";
  const auto with = [&](const std::string& command) {
    std::string json = tasks;
    json.replace(json.find("COMMAND"), 7, command);
    return json;
  };
  const std::string head = R"("title":"t","description":"d","canclose":true,)";
  const Case cases[] = {
      {"all succeed", "{" + head + with("true") + "}", 0, false},
      {"one fails", "{" + head + with("false") + "}", 1, false},
      {"empty object", "{}", 2, false},
      {"no tasks array", "{" + head + R"("taks":[]})", 2, false},
      {"no title", R"({"description":"d","canclose":true,)" + with("true") + "}", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string document = WriteDocument(c.Json);
    Start({"--console", "--json=" + document});
    EXPECT_EQ(Wait(), c.Status);
    const std::string consoleErrors = Errors();

    Start({"--json=" + document}, Output::File, {"QT_QPA_PLATFORM=offscreen"});
    if (c.ErrorBox) {
      ASSERT_TRUE(WaitFor([this] { return !Errors().empty(); }));
      kill(pid_, SIGINT);
    }
    EXPECT_EQ(Wait(), c.Status);
    EXPECT_EQ(Errors(), consoleErrors);
  }
}

// Each task's line replaces the one before on the terminal, fitted to its width; a failure
// keeps its task's line above it (with no times when it is drawn after the task's end); the
// last line is the run's end.
TEST_F(ConsoleProgramTest, OnATerminalTheTaskLineIsAStatusLine) {
  const std::string document = Document(
      false, {{"a", "true"}, {"b", "velmora-no-such-command"}, {"a long description", "true"}});
  StartOnTerminal({"--console", "--json=" + document}, 44);
  EXPECT_EQ(Wait(), 1);
  const std::vector<std::string> screen = velmora::test::TerminalScreen(terminal_);
  ASSERT_EQ(screen.size(), 4U) << terminal_;
  const std::string times = R"( \[[#.]{10}\] +\d+%  0:0\d  ~(\d:\d\d|\?:\?\?)  )";
  EXPECT_TRUE(std::regex_match(screen[0], std::regex(R"(\[2/3\]()" + times + "| )b"))) << screen[0];
  EXPECT_EQ(screen[1], "EXCEPTION : System error, (OS Code 2):");
  EXPECT_EQ(screen[2], "No such file or directory");
  // 42 columns: the summary elided.
  EXPECT_TRUE(std::regex_match(screen[3], std::regex(R"(\[3/3\] \[#{10}\] 100%  0:0\d  3 tasks: 2)"
                                                     "\u2026")))
      << screen[3];
  EXPECT_EQ(Errors(), "");
}

// --console=log --live: a task's lines come as it writes them, before it ends; a file gets
// the bytes as written, a terminal the lines a display shows (the colours gone, the CR progress
// one line), and neither gets the output again after "Done.".
TEST_F(ConsoleProgramTest, LiveLinesComeAsTheTaskWritesThem) {
  const std::string task =
      R"(sh -c \"printf 'one\\033[32m green\\033[0m\\n'; echo two >&2; touch DIR/written; )"
      R"(sleep 30; printf '10%%\\r100%%\\n'\")";
  const std::string document = Document(true, {{"live", task}});
  Start({"--console=log", "--live", "--json=" + document});
  ASSERT_TRUE(
      WaitFor([this] { return Marked("written") && Out().find("two") != std::string::npos; }));
  // Still running: what it wrote is there, as written.
  EXPECT_TRUE(Out().ends_with("one\x1B[32m green\x1B[0m\ntwo\n")) << Out();
  kill(pid_, SIGTERM);
  EXPECT_EQ(Wait(), 128 + SIGTERM);

  const std::string quick = R"(sh -c \"printf 'one\\033[32m green\\033[0m\\n10%%\\r100%%\\n'\")";
  StartOnTerminal({"--console=log", "--live", "--json=" + Document(true, {{"live", quick}})}, 80);
  EXPECT_EQ(Wait(), 0);
  const std::vector<std::string> screen = velmora::test::TerminalScreen(terminal_);
  ASSERT_GE(screen.size(), 3U) << terminal_;
  EXPECT_EQ(std::vector<std::string>(screen.end() - 3, screen.end()),
            (std::vector<std::string>{"one green", "100%", "Done."}))
      << terminal_;
  EXPECT_EQ(terminal_.find("\x1B[32m"), std::string::npos);
}

// While a task runs its status line is redrawn in place and its elapsed time ticks once a
// second; the estimate from the earlier run's report is there from the first task on. The
// description of wide characters is elided within the width, and no line wraps.
TEST_F(ConsoleProgramTest, OnATerminalTheElapsedTimeTicks) {
  const std::string wide = "\u65e5\u672c\u8a9e\u306e\u8aac\u660e\u3067\u3059";
  const std::string document = Document(false, {{wide + wide + wide, "sleep 3.4"}});
  const std::string report = (dir_ / "report.json").string();
  Start({"--console", "--json=" + document, "--report=" + report});
  ASSERT_EQ(Wait(), 0);
  StartOnTerminal({"--console", "--json=" + document, "--estimate-from=" + report}, 60);
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Errors(), "");
  // Each drawing ends at the line's start: the texts between two CRs are the lines drawn.
  std::vector<std::string> drawn;
  std::istringstream parts(terminal_);
  for (std::string part; std::getline(parts, part, '\r');) {
    if (part.starts_with("[1/1]")) {
      drawn.push_back(part);
    }
  }
  ASSERT_GE(drawn.size(), 4U) << terminal_;
  // The last draw is the run's end, with the whole run's time.
  EXPECT_TRUE(std::regex_match(
      drawn.back(), std::regex(R"(\[1/1\] \[#{10}\] 100%  0:0[34]  1 task: 1 succeeded)")))
      << drawn.back();
  drawn.pop_back();
  std::string elapsed;
  for (const std::string& line : drawn) {
    SCOPED_TRACE(line);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        line, match, std::regex(R"(^\[1/1\] \[[#.]{10}\] +\d+%  (0:0\d)  ~0:0\d  (.*)$)")));
    if (!elapsed.ends_with(match[1].str() + " ")) {
      elapsed += match[1].str() + " ";
    }
    EXPECT_TRUE(match[2].str().ends_with("\u2026"));
    EXPECT_LE(velmora::Utf8Columns(line), 58U);
  }
  EXPECT_TRUE(elapsed.starts_with("0:00 0:01 0:02 ")) << elapsed;
}

// A report that cannot serve the estimate costs one line on standard error; the run and its
// lines are as without it.
TEST_F(ConsoleProgramTest, AnUnusableEarlierReportIsNamedAndPassedOver) {
  const std::string document = Document(false, {{"a", "true"}});
  const std::string foreign = (dir_ / "foreign.json").string();
  std::ofstream(foreign) << R"({"tasks":[]})";
  const std::string missing = (dir_ / "missing.json").string();
  const std::pair<std::string, std::string> cases[] = {
      {foreign, "velmora: the report \"" + foreign +
                    "\" is not a velmora run report; estimating without it\n"},
      {missing, "velmora: cannot read the report \"" + missing +
                    "\": No such file or directory; estimating without it\n"},
  };
  for (const auto& [file, line] : cases) {
    Start({"--console", "--json=" + document, "--estimate-from=" + file});
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(Out(), "[1/1] a\n");
    EXPECT_EQ(Errors(), line);
  }
}

// A task that reads the terminal gets it while it runs, as a shell's foreground job does: it
// reads what is typed there, the status line pauses meanwhile and comes back after it, and the
// run goes on. A task that waits for the terminal where none can be lent to it (a window run
// started from a terminal) is ended as failed at once, with a line that says why.
const std::string AsksOnTheTerminal =
    R"(sh -c \"printf 'name? ' > /dev/tty; read answer < /dev/tty; echo got $answer > DIR/answer\")";

TEST_F(ConsoleProgramTest, ATaskThatReadsTheTerminalGetsIt) {
  const std::string document =
      Document(false, {{"asks", AsksOnTheTerminal}, {"after", R"(sh -c \"touch DIR/after\")"}});
  StartOnTerminal({"--console", "--json=" + document}, 80);
  ASSERT_TRUE(
      WaitFor([this] { return terminal_.find("name? ") != std::string::npos; }, [this] { Pump(); }))
      << terminal_;
  ASSERT_EQ(write(master_, "typed words\n", 12), 12);
  EXPECT_EQ(Wait(), 0);
  // The terminal's modes as the run found them: its guard of the status line is gone.
  termios modes{};
  ASSERT_EQ(tcgetattr(master_, &modes), 0);
  EXPECT_EQ(modes.c_lflag & TOSTOP, 0U);
  EXPECT_NE(modes.c_lflag & ECHO, 0U);
  EXPECT_EQ(ReadFile(dir_ / "answer"), "got typed words\n");
  EXPECT_TRUE(Marked("after"));
  EXPECT_EQ(Errors(), "");
  const std::vector<std::string> screen = velmora::test::TerminalScreen(terminal_);
  ASSERT_EQ(screen.size(), 3U) << terminal_;
  EXPECT_TRUE(screen[0].starts_with("[1/2] ")) << screen[0];
  EXPECT_TRUE(screen[0].ends_with("  asks")) << screen[0];
  EXPECT_EQ(screen[1], "name? typed words");
  EXPECT_TRUE(screen[2].starts_with("[2/2] ")) << screen[2];
}

TEST_F(ConsoleProgramTest, WithoutATerminalToLendATaskThatWaitsForItFails) {
  const std::string document =
      Document(false, {{"asks", AsksOnTheTerminal}, {"after", R"(sh -c \"touch DIR/after\")"}});
  const std::string report = (dir_ / "report.json").string();
  const auto begin = std::chrono::steady_clock::now();
  StartOnTerminal({"--json=" + document, "--report=" + report}, 80, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(Wait(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_FALSE(Marked("answer"));
  EXPECT_TRUE(Marked("after"));
  const std::string text = ReadFile(report);
  EXPECT_NE(
      text.find("Stopped waiting for the terminal, which no task can have in this run: sh -c"),
      std::string::npos)
      << text;
  // The task's own time, after the run's: ended within a second of its stop.
  std::smatch taskTime;
  ASSERT_TRUE(std::regex_search(text, taskTime, std::regex(R"("tasks"[^]*?"duration_ms": (\d+))")))
      << text;
  EXPECT_LT(std::stoi(taskTime[1].str()), 1000) << text;
}

// Ctrl+C typed on the terminal: refused with one line while "canclose" is false, and the run
// goes to its end, the command, in its own process group, never getting the interrupt (it
// would leave "int"). With "canclose" true the command's group gets SIGINT, as a shell's
// foreground job does, the run says so in one line, no later task starts and the status is 1.
TEST_F(ConsoleProgramTest, CtrlCFollowsCanClose) {
  const std::string first =
      R"(sh -c \"echo $$ > DIR/pid; trap 'echo int >> DIR/marks; exit 3' INT; )"
      R"(touch DIR/started; sleep 1; echo done >> DIR/marks\")";
  const std::string second = R"(sh -c \"echo second >> DIR/marks\")";
  for (const bool canClose : {false, true}) {
    SCOPED_TRACE(canClose);
    fs::remove(dir_ / "started");
    fs::remove(dir_ / "marks");
    const std::string document = Document(canClose, {{"first", first}, {"second", second}});
    StartOnTerminal({"--console", "--json=" + document}, 80);
    ASSERT_TRUE(WaitFor([this] { return Marked("started"); }, [this] { Pump(); }));
    ASSERT_EQ(write(master_, "\x03", 1), 1);
    if (canClose) {
      EXPECT_EQ(Wait(), 1);
      EXPECT_EQ(Errors(), "velmora: stopping the running task; Ctrl+C again ends it at once\n");
      EXPECT_EQ(Marks(), "int\n");
    } else {
      EXPECT_EQ(Wait(), 0);
      EXPECT_EQ(Marks(), "done\nsecond\n");
      EXPECT_EQ(
          Errors(),
          "velmora: not interrupted: the task document does not allow closing before the end\n");
    }
    close(master_);
    master_ = -1;
    terminal_.clear();
  }
}

// A task that ignores the interrupt is killed with its group 5 s after the first Ctrl+C, or at
// once on a second one; nothing of it runs on after the program's end.
TEST_F(ConsoleProgramTest, ASecondCtrlCEndsTheStopAtOnce) {
  const std::string stubborn =
      R"(sh -c \"echo $$ > DIR/pid; trap '' INT; (sleep 8; touch DIR/late) & )"
      R"(echo $! > DIR/child; touch DIR/started; wait\")";
  for (const int presses : {1, 2}) {
    SCOPED_TRACE(presses);
    for (const char* name : {"started", "late", "child", "pid"}) {
      fs::remove(dir_ / name);
    }
    StartOnTerminal({"--console", "--json=" + Document(true, {{"first", stubborn}})}, 80);
    ASSERT_TRUE(WaitFor([this] { return Marked("started"); }, [this] { Pump(); }));
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(write(master_, "\x03", 1), 1);
    if (presses == 2) {
      ASSERT_TRUE(WaitFor([this] { return !Errors().empty(); }, [this] { Pump(); }));
      ASSERT_EQ(write(master_, "\x03", 1), 1);
    }
    EXPECT_EQ(Wait(), 1);
    const auto waited = std::chrono::steady_clock::now() - pressed;
    if (presses == 2) {
      EXPECT_LT(waited, std::chrono::seconds(4));
    } else {
      EXPECT_GE(waited, std::chrono::milliseconds(4900));
    }
    for (const char* name : {"pid", "child"}) {
      EXPECT_TRUE(velmora::test::ProcessEnded(std::stoi(ReadFile(dir_ / name)))) << name;
    }
    close(master_);
    master_ = -1;
    terminal_.clear();
  }
}

// SIGTERM in the console as in the window: the running command's group is asked to stop, no
// later task starts, the status is 128 + 15.
TEST_F(ConsoleProgramTest, TermStopsTheRunningCommand) {
  const std::string first =
      R"(sh -c \"echo $$ > DIR/pid; trap 'echo term >> DIR/marks; exit 0' TERM; )"
      R"(touch DIR/started; sleep 30 & wait\")";
  const std::string second = R"(sh -c \"echo second >> DIR/marks\")";
  Start({"--console", "--json=" + Document(false, {{"first", first}, {"second", second}})});
  ASSERT_TRUE(WaitFor([this] { return Marked("started"); }));
  kill(pid_, SIGTERM);
  EXPECT_EQ(Wait(), 128 + SIGTERM);
  EXPECT_EQ(Marks(), "term\n");
  EXPECT_EQ(Out(), "[1/2] first\n");
  EXPECT_EQ(Errors(), "");
}

// A reader of the console lines that goes away stops the lines, not the run.
TEST_F(ConsoleProgramTest, AReaderThatGoesAwayStopsOnlyTheLines) {
  const std::string mark = R"(sh -c \"echo x >> DIR/marks\")";
  const std::string document = Document(false, {{"a", mark}, {"b", mark}, {"c", mark}});
  Start({"--console=log", "--json=" + document}, Output::ReaderGone);
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Marks(), "x\nx\nx\n");
  EXPECT_EQ(Errors(), "");
}

// Started with its standard output and error closed, the program's first descriptors would
// take their places: an error line would then be written into the signal watch's pipe and
// read back as signals (the status was 128 + 'v').
TEST_F(ConsoleProgramTest, ClosedStandardStreamsTakeNoLines) {
  Start({"--json=" + WriteDocument("{}")}, Output::Closed, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(Wait(), 2);
}

TEST_F(ConsoleProgramTest, HelpAndVersionPrintAndEndWithZero) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Out;
  };
  const std::string version = velmora::VersionText("", VELMORA_PROJECT_VERSION);
  const Case cases[] = {
      {{"--help"}, std::string(velmora::UsageText())},
      {{"demo", "-h", "--loglevel=debug"}, std::string(velmora::UsageText())},
      {{"--version"}, version},
      {{"--loglevel=debug", "--version", "--console"}, version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Arguments));
    Start(c.Arguments);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(Out(), c.Out);
    EXPECT_EQ(Errors(), "");
  }
}

// Every mistake ends with 2 before anything runs (the document's one task would leave a mark),
// with one line that names the argument and the known option nearest to it.
TEST_F(ConsoleProgramTest, MistakenCommandLinesEndWithTwoAndOneLine) {
  const std::string document = Document(false, {{"mark", R"(touch DIR/ran)"}});
  const std::string json = "--json=" + document;
  struct Case {
    std::vector<std::string> Arguments;
    std::string Line;
  };
  const Case cases[] = {
      {{"--consol", json}, R"(unknown option "--consol"; did you mean "--console"?)"},
      {{"--Console", json}, R"(unknown option "--Console"; did you mean "--console"?)"},
      {{"--hel"}, R"(unknown option "--hel"; did you mean "--help"?)"},
      {{"-V"}, R"(unknown option "-V"; did you mean "--version"?)"},
      {{"-?"}, R"(unknown option "-?"; did you mean "-h"?)"},
      {{json, "--estimate=r.json"},
       R"(unknown option "--estimate"; did you mean "--estimate-from"?)"},
      {{"-report=r.json", json}, R"(unknown option "-report"; did you mean "--report"?)"},
      {{"--LogLevel=debug", json}, R"(unknown option "--LogLevel"; did you mean "--loglevel"?)"},
      // The name is quoted as JSON quotes it: the line stays one line.
      {{"--con\nsole", json}, R"(unknown option "--con\nsole"; did you mean "--console"?)"},
      {{"--report", "x.json", json},
       R"(option "--report" takes its value after "=": "--report=x.json".)"},
      {{"--json", document},
       R"(option "--json" takes its value after "=": "--json=)" + document + "\"."},
      {{"--console", "log", json},
       R"(option "--console" takes its value after "=": "--console=log".)"},
      {{json, "--report"}, R"(option "--report" needs a value: --report=FILE.)"},
      {{json, "--report=", "--console"}, R"(option "--report" needs a value: --report=FILE.)"},
      {{json, "--estimate-from", "--console"},
       R"(option "--estimate-from" needs a value: --estimate-from=REPORT.)"},
      {{json, "-l"}, R"(option "-l" needs a value: -l LEVEL.)"},
      {{"--console=lines", json},
       R"(unknown value "lines" of option "--console"; known: --console=log.)"},
      {{"--console=", json}, R"(unknown value "" of option "--console"; known: --console=log.)"},
      {{"--check=yes", json}, R"(option "--check" takes no value: "--check=yes".)"},
      {{"-hv"}, R"(option "-h" takes no value: "-hv".)"},
      {{document, "other.json"},
       "more than one task document: \"" + document + R"(" and "other.json".)"},
      {{json, "other.json"},
       R"(more than one task document: "other.json" and the option "--json".)"},
      {{"demo", "--console", "extra"}, R"(unexpected argument "extra" after "demo".)"},
      {{"--console", "demo"},
       R"("demo" is a command only as the first argument: velmora demo [OPTION]...)"},
      // A mistake goes before --help, which would otherwise hide it.
      {{"--help", "--bogus"}, R"(unknown option "--bogus"; did you mean "--json"?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Arguments));
    Start(c.Arguments);
    EXPECT_EQ(Wait(), 2);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Errors(), "velmora: " + c.Line + " See velmora --help\n");
  }
  EXPECT_FALSE(Marked("ran"));
}

// The task document as the lone operand, from standard input, and after "--"; on POSIX a
// slash begins a path, never an option (the document in a folder at the top of a path).
TEST_F(ConsoleProgramTest, TheDocumentFromAnOperandOrStandardInput) {
  const std::string document = Document(false, {{"only", R"(sh -c \"echo ran\")"}});
  const fs::path dashed = dir_ / "-dashed.json";
  fs::copy_file(document, dashed);
  struct Case {
    std::vector<std::string> Arguments;
    bool FromInput;
  };
  const Case cases[] = {
      {{"--console=log", document}, false},  {{document, "--console=log"}, false},
      {{"--console=log", "--json=-"}, true}, {{"--console=log", "-"}, true},
      {{"--console=log", "-j", "-"}, true},  {{"--console=log", "--", dashed.string()}, false},
      {{"--console=log", "--", "-"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Arguments));
    input_ = c.FromInput ? fs::path(document) : fs::path();
    Start(c.Arguments);
    EXPECT_EQ(Wait(), 0) << Errors();
    EXPECT_NE(Out().find("With result command:\nran\n"), std::string::npos) << Out();
    EXPECT_EQ(Errors(), "");
  }
  // Standard input that is no document: the line names it as "-".
  input_ = "/dev/null";
  Start({"--console", "--json=-"});
  EXPECT_EQ(Wait(), 2);
  EXPECT_EQ(Errors().rfind("velmora: The task document \"-\"", 0), 0U) << Errors();
}

TEST_F(ConsoleProgramTest, SlashFormsAreNoOptionsOnPosix) {
  // "/j" and "/lx" were once read as -j and -l: /jobs/... would name obs/..., and /lx would
  // switch logging on.
  fs::create_directories(dir_ / "jobs");
  const std::string document = Document(false, {{"only", R"(sh -c \"echo ran\")"}});
  fs::copy_file(document, dir_ / "jobs" / "setup.json");
  Start({"--console", (dir_ / "jobs" / "setup.json").string()});
  EXPECT_EQ(Wait(), 0) << Errors();
  EXPECT_EQ(Out(), "[1/1] only\n");
  Start({"--console", "/lx", document});
  EXPECT_EQ(Wait(), 2);
  EXPECT_EQ(Errors(), "velmora: more than one task document: \"/lx\" and \"" + document +
                          "\". See velmora --help\n");
}

TEST_F(ConsoleProgramTest, HelpAndVersionThatCannotBeWrittenEndWithTwo) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    Start({request}, Output::Full);
    EXPECT_EQ(Wait(), 2);
    const std::string what = std::string(request) == "--help" ? "usage text" : "version";
    EXPECT_EQ(Errors(), "velmora: cannot write the " + what + ": No space left on device\n");
  }
}

}  // namespace
