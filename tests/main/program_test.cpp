// The built program (VELMORA_PROGRAM) started as a child, offscreen, on small task documents
// whose commands are shell scripts leaving marks in a scratch folder: its exit status, its
// lines on standard error, and what its signals do to the command that runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "program_child.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ProcessEnded;
using velmora::test::ReadFile;
using velmora::test::WaitFor;

#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool UnderThreadSanitizer = true;
#else
constexpr bool UnderThreadSanitizer = false;
#endif
#else
constexpr bool UnderThreadSanitizer = false;
#endif

// An X server of this test's own (Xvfb), so that the window can be closed from outside.
class XServer {
 public:
  explicit XServer(const fs::path& folder) {
    const fs::path number = folder / "display";
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", "3",  "-screen", "0",
                                  "800x600x24",    "-nolisten",  "tcp"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 3, number.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = velmora::test::SpawnLikeAShell(
        pid_, std::move(argv), velmora::test::EnvironmentWithout({}), actions);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return;
    }
    if (WaitFor([&] { return ReadFile(number).find('\n') != std::string::npos; })) {
      // Appended, not added with +: GCC 12 at -O3 warns of an overlapping copy in the latter.
      const std::string told = ReadFile(number);
      display_ = ":";
      display_.append(told, 0, told.find('\n'));
    }
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", empty when the server did not come up.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Asks the shown windows of process `pid` to close, as a window manager's close button does
// (WM_DELETE_WINDOW); false when it has none.
bool CloseWindowsOf(const std::string& display, pid_t pid) {
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
      xcb_connect(display.c_str(), nullptr), xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) {
    return false;
  }
  xcb_connection_t* c = connection.get();
  const auto atom = [c](const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  };
  const xcb_atom_t pidAtom = atom("_NET_WM_PID");
  const xcb_atom_t protocols = atom("WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), std::free);
  if (!tree) {
    return false;
  }
  bool sent = false;
  const xcb_window_t* windows = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const xcb_window_t window = windows[i];
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> owner(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        std::free);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        std::free);
    if (!owner || xcb_get_property_value_length(owner.get()) != 4 || !attributes ||
        attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
      continue;
    }
    std::uint32_t ownerPid = 0;
    std::memcpy(&ownerPid, xcb_get_property_value(owner.get()), sizeof ownerPid);
    if (ownerPid != static_cast<std::uint32_t>(pid)) {
      continue;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    sent = true;
  }
  xcb_flush(c);
  return sent;
}

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }

  // A script in the scratch folder that first records its process id in DIR/pid; "DIR" in
  // `body` stands for the folder.
  std::string Script(const std::string& name, std::string body) {
    std::ofstream(dir_ / name) << scratch_.Expand("echo $$ > DIR/pid; " + body) << '\n';
    return "sh " + (dir_ / name).string();
  }

  std::string Document(bool canClose, const std::vector<std::string>& commands) {
    std::string json = R"({"title":"t","description":"d","canclose":)";
    json += canClose ? "true" : "false";
    json += R"(,"tasks":[)";
    for (std::size_t i = 0; i < commands.size(); ++i) {
      json += i == 0 ? "" : ",";
      json += R"({"description":"task","command":")" + commands[i] + "\"}";
    }
    return WriteDocument(json + "]}");
  }

  std::string WriteDocument(const std::string& json) {
    const fs::path path = dir_ / "tasks.json";
    std::ofstream(path) << json;
    return path.string();
  }

  // Starts the program with the default action for every signal and none blocked, as a shell
  // starts a foreground command; offscreen, or on the X server `display`.
  void Start(const std::vector<std::string>& arguments, const std::string& display = "") {
    Start(arguments, display.empty() ? velmora::test::EnvironmentWithout(
                                           {"QT_QPA_PLATFORM"}, {"QT_QPA_PLATFORM=offscreen"})
                                     : velmora::test::EnvironmentWithout(
                                           {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"},
                                           {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display}));
  }
  void Start(const std::vector<std::string>& arguments, std::vector<std::string> environment) {
    std::vector<std::string> argv{VELMORA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned =
        velmora::test::SpawnLikeAShell(pid_, std::move(argv), std::move(environment), actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }

  // The exit status, or -1 when the program did not end by itself in time (it is killed) or
  // died of a signal.
  int Wait() { return velmora::test::WaitForExit(pid_); }

  bool Marked(const std::string& name) const { return fs::exists(dir_ / name); }
  std::string Errors() const { return ReadFile(dir_ / "stderr"); }
  std::string Marks() const { return ReadFile(dir_ / "marks"); }

  // A command that a failing program left behind is killed with the folder.
  velmora::test::ProgramScratch scratch_{"velmora-program"};
  fs::path dir_ = scratch_.Path();
  pid_t pid_ = -1;
};

// The first task waits for a signal with SIGTERM trapped; the second leaves a mark if it runs.
constexpr const char* TrapsTerm =
    "trap 'echo term >> DIR/marks; exit 0' TERM; touch DIR/started; sleep 30 & wait";
constexpr const char* Second = "echo second >> DIR/marks";

// SIGTERM and SIGHUP reach the running command's own process group, no later task starts,
// and the status is 128 + N, with nothing printed.
TEST_F(ProgramTest, TermAndHupStopTheRunningCommandAndEndTheRun) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    fs::remove(dir_ / "started");
    fs::remove(dir_ / "marks");
    const std::string document =
        Document(false, {Script("first.sh", TrapsTerm), Script("second.sh", Second)});
    Start({"--json=" + document});
    ASSERT_TRUE(WaitFor([this] { return Marked("started"); }));
    kill(pid_, signalNumber);
    EXPECT_EQ(Wait(), 128 + signalNumber);
    EXPECT_EQ(Marks(), "term\n");
    EXPECT_EQ(Errors(), "");
  }
}

// A command that ignores SIGTERM is killed once the grace is over; the program ends after it.
TEST_F(ProgramTest, ACommandIgnoringTermIsKilledAfterTheGrace) {
  const std::string document =
      Document(false, {Script("stubborn.sh", "trap '' TERM; touch DIR/started; exec sleep 60"),
                       Script("second.sh", Second)});
  Start({"--json=" + document});
  ASSERT_TRUE(WaitFor([this] { return Marked("started"); }));
  const pid_t command = std::stoi(ReadFile(dir_ / "pid"));
  kill(pid_, SIGTERM);
  EXPECT_EQ(Wait(), 128 + SIGTERM);
  EXPECT_TRUE(ProcessEnded(command));
  EXPECT_EQ(Marks(), "");
}

// SIGINT is the user's close request: refused with one line while "canclose" is false (the
// run goes on to its end), allowed otherwise (the run ends as a close does, status 1).
TEST_F(ProgramTest, IntFollowsCanClose) {
  const std::string waits = "touch DIR/started; sleep 1";
  const std::string document =
      Document(false, {Script("first.sh", waits), Script("second.sh", Second)});
  Start({"--json=" + document});
  ASSERT_TRUE(WaitFor([this] { return Marked("started"); }));
  kill(pid_, SIGINT);
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Marks(), "second\n");
  EXPECT_EQ(Errors(),
            "velmora: not interrupted: the task document does not allow closing before the end\n");
}

// An allowed early end, the window's close or Ctrl+C (SIGINT, as a terminal sends it to the
// program started from it), stops the running task first: its group is asked with SIGTERM or
// SIGINT and killed 5 s later if anything of it still runs. Nothing of it runs on after the
// program's end, whatever the task does with the signal; no later task starts; the status is
// 1 and the report says the run was closed while the task ran, with what it had written.
// One instance per way and task, so that CTest runs them side by side: each waits through
// the grace and the task's late mark, seconds that would add up in one test.
enum class EarlyEnd { Close, CtrlC };

// CTest's names of these cases carry the printed parameters: readable, and the same every build.
void PrintTo(EarlyEnd way, std::ostream* out) {
  *out << (way == EarlyEnd::Close ? "Close" : "CtrlC");
}

struct EarlyEndTask {
  const char* Name;
  // Writes "begun", then DIR/late after `LateAfter` s unless stopped; DIR/child holds the id of
  // any other process it started.
  std::string Body;
  int LateAfter;
};

void PrintTo(const EarlyEndTask& task, std::ostream* out) {
  *out << task.Name;
}

const EarlyEndTask EarlyEndTasks[] = {
    {"IgnoresTheSignal", "trap '' INT TERM; echo begun; touch DIR/started; sleep 7; touch DIR/late",
     7},
    {"EndsOnIt", "echo begun; touch DIR/started; sleep 3; touch DIR/late", 3},
    // An asynchronous list of a shell ignores SIGINT, and this one SIGTERM as well: only the
    // kill of the group after the grace ends it.
    {"LeavesAGrandchild",
     "(trap '' TERM; sleep 7; touch DIR/late) & echo $! > DIR/child; echo begun; "
     "touch DIR/started; wait",
     7},
};

class ProgramEarlyEndTest
    : public ProgramTest,
      public ::testing::WithParamInterface<std::tuple<EarlyEnd, EarlyEndTask>> {};

TEST_P(ProgramEarlyEndTest, AnEarlyEndStopsTheRunningTask) {
  const bool byClose = std::get<EarlyEnd>(GetParam()) == EarlyEnd::Close;
  const EarlyEndTask& task = std::get<EarlyEndTask>(GetParam());
  // Qt's X platform stands on libraries that ThreadSanitizer cannot see into (their locks
  // look missing), so under it only Ctrl+C is tried, offscreen.
  if (byClose && UnderThreadSanitizer) {
    GTEST_SKIP() << "the close needs Qt's X platform, which ThreadSanitizer cannot see into";
  }
  std::optional<XServer> x;
  if (!UnderThreadSanitizer) {
    x.emplace(dir_);
    ASSERT_FALSE(x->Display().empty()) << "Xvfb did not start";
  }
  const std::string display = x ? x->Display() : "";
  const std::string document =
      Document(true, {Script("first.sh", task.Body), Script("second.sh", Second)});
  const auto begin = std::chrono::steady_clock::now();
  Start({"--json=" + document, "--report=" + (dir_ / "report.json").string()}, display);
  ASSERT_TRUE(WaitFor([this] { return Marked("started"); }));
  if (byClose) {
    ASSERT_TRUE(WaitFor([&] { return CloseWindowsOf(display, pid_); }));
  } else {
    kill(pid_, SIGINT);
  }
  EXPECT_EQ(Wait(), 1);
  std::vector<pid_t> processes{std::stoi(ReadFile(dir_ / "pid"))};
  if (Marked("child")) {
    processes.push_back(std::stoi(ReadFile(dir_ / "child")));
  }
  for (const pid_t process : processes) {
    EXPECT_TRUE(ProcessEnded(process)) << process;
  }
  std::this_thread::sleep_until(begin + std::chrono::milliseconds(task.LateAfter * 1000 + 500));
  EXPECT_FALSE(Marked("late"));
  EXPECT_EQ(Marks(), "");
  const std::string report = ReadFile(dir_ / "report.json");
  EXPECT_NE(report.find(R"("outcome": "closed")"), std::string::npos) << report;
  EXPECT_NE(report.find(R"("status": "interrupted")"), std::string::npos) << report;
  EXPECT_NE(report.find(R"("output": "begun\n")"), std::string::npos) << report;
  EXPECT_EQ(Errors(), "");
}

// "Close_IgnoresTheSignal", "CtrlC_EndsOnIt", ...
std::string EarlyEndName(const ::testing::TestParamInfo<std::tuple<EarlyEnd, EarlyEndTask>>& info) {
  return std::string(std::get<EarlyEnd>(info.param) == EarlyEnd::Close ? "Close_" : "CtrlC_") +
         std::get<EarlyEndTask>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(WaysAndTasks, ProgramEarlyEndTest,
                         ::testing::Combine(::testing::Values(EarlyEnd::Close, EarlyEnd::CtrlC),
                                            ::testing::ValuesIn(EarlyEndTasks)),
                         EarlyEndName);

// A document that shows the error box: the message is printed when the box appears, so an
// unattended run says why it waits; a signal then ends it.
TEST_F(ProgramTest, TheErrorBoxsMessageIsPrintedAndASignalEndsTheWait) {
  const std::string document = WriteDocument(R"({"title":"t","canclose":false,"tasks":[]})");
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    Start({"--json=" + document});
    ASSERT_TRUE(WaitFor([this] { return !Errors().empty(); }));
    kill(pid_, signalNumber);
    EXPECT_EQ(Wait(), signalNumber == SIGINT ? 2 : 128 + SIGTERM);
    EXPECT_EQ(Errors(), "velmora: [description] property not found\n");
  }
}

// Documents that give nothing to run: one line naming the file, status 2; an empty task list
// is a run with nothing to do.
TEST_F(ProgramTest, DocumentsWithNothingToRun) {
  struct Case {
    std::string Json;  // empty: the file is /dev/zero
    std::string Line;  // "FILE" stands for the file
    int Status;
  };
  const Case cases[] = {
      {"", "velmora: The task document \"FILE\" is larger than 1 GiB\n", 2},
      {"{}", "velmora: The task document \"FILE\" is an empty object\n", 2},
      {R"({"title":"t","description":"d","canclose":true,"taks":[]})",
       "velmora: The task document \"FILE\" has no \"tasks\" array\n", 2},
      {R"({"title":"t","description":"d","canclose":true,"tasks":[]})", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    const std::string file = c.Json.empty() ? "/dev/zero" : WriteDocument(c.Json);
    Start({"--json=" + file});
    EXPECT_EQ(Wait(), c.Status);
    std::string line = c.Line;
    if (const auto at = line.find("FILE"); at != std::string::npos) {
      line.replace(at, 4, file);
    }
    EXPECT_EQ(Errors(), line);
  }
}

// A start that cannot reach its loop cannot answer a stop signal: a display that takes the
// connection and never replies, a document read from a pipe that nobody writes. The signal
// still ends the program, after the start's grace, with 128 + N and one line.
TEST_F(ProgramTest, AStopSignalEndsAStartThatCannotAnswerIt) {
  if (UnderThreadSanitizer) {
    GTEST_SKIP() << "ThreadSanitizer holds a signal's handler until the blocked call returns, "
                    "and reports the threads that the end leaves unjoined";
  }
  const fs::path socketPath = dir_ / "silent-display";
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof(address.sun_path));
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  // The kernel completes the connections into the backlog; nothing ever answers them.
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(listening, 8), 0);
  const fs::path fifo = dir_ / "unwritten.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string document = Document(true, {"true"});

  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment;
  };
  const Case cases[] = {
      {"a display that never replies",
       {"--json=" + document},
       velmora::test::EnvironmentWithout({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"},
                                         {"WAYLAND_DISPLAY=" + socketPath.string()})},
      {"--check on a pipe nobody writes",
       {"--check", "--json=" + fifo.string()},
       velmora::test::EnvironmentWithout({"QT_QPA_PLATFORM"}, {"QT_QPA_PLATFORM=offscreen"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Start(c.Arguments, c.Environment);
    // Long enough to be inside the start, not before the watch exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 128 + SIGTERM);
    EXPECT_EQ(Errors(), "velmora: stopped by signal 15, which the start could not answer\n");
  }
  close(listening);
}

}  // namespace
