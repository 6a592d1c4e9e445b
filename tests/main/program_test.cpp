// The built program (VELMORA_PROGRAM) started as a child, offscreen, on small task documents
// whose commands are shell scripts leaving marks in a scratch folder: its exit status, its
// lines on standard error, and what its signals do to the command that runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_child.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ReadFile;
using velmora::test::WaitFor;

// Ended: gone, or a zombie waiting for whoever inherited it.
bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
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
  // starts a foreground command.
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{VELMORA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = velmora::test::SpawnLikeAShell(
        pid_, std::move(argv),
        velmora::test::EnvironmentWithout({"QT_QPA_PLATFORM"}, {"QT_QPA_PLATFORM=offscreen"}),
        actions);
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

}  // namespace
