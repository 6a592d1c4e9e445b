// The built program (VELMORA_PROGRAM) started as a child, offscreen, on small task documents
// whose commands are shell scripts leaving marks in a scratch folder: its exit status, its
// lines on standard error, and what its signals do to the command that runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for `done` for up to 30 s, looking every 10 ms.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Ended: gone, or a zombie waiting for whoever inherited it.
bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-program-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    // A command that a failing program left behind: each leads its own process group.
    if (const std::string pid = ReadFile(dir_ / "pid"); !pid.empty()) {
      kill(-std::stoi(pid), SIGKILL);
    }
    fs::remove_all(dir_);
  }

  // A script in the scratch folder that first records its process id in DIR/pid; "DIR" in
  // `body` stands for the folder.
  std::string Script(const std::string& name, std::string body) {
    body = "echo $$ > DIR/pid; " + body;
    for (auto at = body.find("DIR"); at != std::string::npos; at = body.find("DIR", at)) {
      body.replace(at, 3, dir_.string());
    }
    std::ofstream(dir_ / name) << body << '\n';
    return "sh " + (dir_ / name).string();
  }

  std::string Document(bool canClose, const std::vector<std::string>& commands) {
    std::string json = R"({"title":"t","description":"d","canclose":)";
    json += canClose ? "true" : "false";
    json += R"(,"tasks":[)";
    for (std::size_t i = 0; i < commands.size(); ++i) {
      json += (i == 0 ? "" : ",") + std::string(R"({"description":"task","command":")") +
              commands[i] + "\"}";
    }
    return WriteDocument(json + "]}");
  }

  std::string WriteDocument(const std::string& json) {
    const fs::path path = dir_ / "tasks.json";
    std::ofstream(path) << json;
    return path.string();
  }

  // Starts the program with the default action for every signal and none blocked, as a shell
  // starts a foreground command.
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{VELMORA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argPointers;
    for (std::string& a : argv) {
      argPointers.push_back(a.data());
    }
    argPointers.push_back(nullptr);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0) {
        environment.emplace_back(*entry);
      }
    }
    std::vector<char*> envPointers;
    for (std::string& e : environment) {
      envPointers.push_back(e.data());
    }
    envPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, &attributes,
                                    argPointers.data(), envPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }

  // The exit status, or -1 when the program did not end by itself in time (it is killed) or
  // died of a signal.
  int Wait() {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool Marked(const std::string& name) const { return fs::exists(dir_ / name); }
  std::string Errors() const { return ReadFile(dir_ / "stderr"); }
  std::string Marks() const { return ReadFile(dir_ / "marks"); }

  fs::path dir_;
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

  fs::remove(dir_ / "started");
  fs::remove(dir_ / "marks");
  const std::string closable = Document(
      true, {Script("first.sh", "touch DIR/started; sleep 5"), Script("second.sh", Second)});
  Start({"--json=" + closable});
  ASSERT_TRUE(WaitFor([this] { return Marked("started"); }));
  kill(pid_, SIGINT);
  EXPECT_EQ(Wait(), 1);
  EXPECT_EQ(Marks(), "");
  EXPECT_EQ(Errors(), "");
}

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
    std::string json;  // empty: the file is /dev/zero
    std::string line;  // "FILE" stands for the file
    int status;
  };
  const Case cases[] = {
      {"", "velmora: The task document \"FILE\" is larger than 1 GiB\n", 2},
      {"{}", "velmora: The task document \"FILE\" is an empty object\n", 2},
      {R"({"title":"t","description":"d","canclose":true,"taks":[]})",
       "velmora: The task document \"FILE\" has no \"tasks\" array\n", 2},
      {R"({"title":"t","description":"d","canclose":true,"tasks":[]})", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string file = c.json.empty() ? "/dev/zero" : WriteDocument(c.json);
    Start({"--json=" + file});
    EXPECT_EQ(Wait(), c.status);
    std::string line = c.line;
    if (const auto at = line.find("FILE"); at != std::string::npos) {
      line.replace(at, 4, file);
    }
    EXPECT_EQ(Errors(), line);
  }
}

}  // namespace
