// End-to-end tests of the log set-up: the program under test (LOG_TEST_PROGRAM) is copied into
// a scratch folder and started with each form of the loglevel option, a base directory in the
// same scratch folder and HOME / XDG_STATE_HOME inside it, so nothing is written elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

class LogSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "base");
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "state");
    program_ = root_ / "bin" / fs::path(LOG_TEST_PROGRAM).filename();
    fs::copy_file(LOG_TEST_PROGRAM, program_);
  }

  // Runs the copied program with `arguments`; the environment is the test's own without any
  // kespbasedir, HOME and XDG_STATE_HOME, plus `extra`.
  RunResult Run(const std::vector<std::string>& arguments,
                const std::vector<std::string>& extra = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text(*entry);
      std::string name = text.substr(0, text.find('='));
      for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (name != "kespbasedir" && name != "home" && name != "xdg_state_home") {
        environment.push_back(text);
      }
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<std::string> argv{program_.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    std::vector<char*> argPointers;
    for (std::string& a : argv) {
      argPointers.push_back(a.data());
    }
    argPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (std::string& e : environment) {
      envPointers.push_back(e.data());
    }
    envPointers.push_back(nullptr);

    const fs::path outPath = root_ / "stdout.txt";
    const fs::path errPath = root_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    RunResult result;
    const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argPointers.data(),
                                    envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned == 0) {
      // A program stuck for good (on a FIFO, say) must fail the test, not hang it.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (waitpid(pid, &result.Status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
          kill(pid, SIGKILL);
          waitpid(pid, &result.Status, 0);
          ADD_FAILURE() << "the program did not end";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    result.Out = ReadFile(outPath);
    result.Err = ReadFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
  }

  std::string Base() const { return "--kespbasedir=" + (root_ / "base").string(); }
  std::string LogName() const { return program_.stem().string() + ".log"; }
  std::string LoggingTo(const fs::path& folder) const {
    return "Logging to " + folder.string() + "/";
  }
  std::vector<std::string> Home() const {
    return {"HOME=" + (root_ / "home").string(), "XDG_STATE_HOME=" + (root_ / "state").string()};
  }
  static std::string LogOf(const fs::path& folder) {
    std::string text;
    if (fs::is_directory(folder)) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        text += ReadFile(entry.path());
      }
    }
    return text;
  }

  velmora::test::ScratchFolder scratch_{"velmora-logsetup"};
  fs::path root_ = scratch_.Path();
  fs::path program_;
};

bool Exited(const RunResult& r) {
  return WIFEXITED(r.Status) && WEXITSTATUS(r.Status) == 0;
}

TEST_F(LogSetUpTest, WithoutTheOptionNothingIsPrintedOrWritten) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{Base()}, std::vector<std::string>{Base(), "--loglevel="},
        std::vector<std::string>{"--loglevel=", Base(), "-l", "debug"}}) {
    const RunResult r = Run(arguments, Home());
    EXPECT_TRUE(Exited(r)) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
  }
  EXPECT_FALSE(fs::exists(root_ / "base" / "log"));
  EXPECT_FALSE(fs::exists(root_ / "bin" / "log"));
  EXPECT_TRUE(fs::is_empty(root_ / "state"));
  EXPECT_TRUE(fs::is_empty(root_ / "home"));
}

TEST_F(LogSetUpTest, EveryFormOfTheOptionLogsToTheBaseLogFolder) {
  fs::create_directories(root_ / "base" / "log");
  const std::string expected = "Logging to " + (root_ / "base" / "log").string() + "/";
  // The slash forms are Windows' (an absolute path on POSIX): its own test has them.
  const std::vector<std::vector<std::string>> forms = {{"--loglevel=debug"},
                                                       {"-l", "debug"},
                                                       {"-ldebug"},
                                                       {"--loglevel=DEBUG"},
                                                       {"--loglevel=info"}};
  for (std::vector<std::string> arguments : forms) {
    arguments.push_back(Base());
    const RunResult r = Run(arguments, Home());
    EXPECT_TRUE(Exited(r)) << arguments[0] << ": " << r.Err;
    EXPECT_EQ(FirstLine(r.Out), expected) << arguments[0];
    // The error's text once, where it was raised; the catch names it by its number.
    EXPECT_EQ(Occurrences(r.Out, "driver failure"), 1U) << r.Out;
    EXPECT_NE(r.Out.find("raised Exception #1: driver failure"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("caught at driver: Exception #1, logged when raised"), std::string::npos)
        << r.Out;
  }
  const std::string log = LogOf(root_ / "base" / "log");
  EXPECT_EQ(Occurrences(log, "raised Exception #1: driver failure"), forms.size()) << log;
  EXPECT_EQ(Occurrences(log, "driver failure"), forms.size()) << log;
  EXPECT_EQ(Occurrences(log, "caught at driver: Exception #1, logged when raised"), forms.size());
  EXPECT_FALSE(fs::exists(root_ / "bin" / "log"));
  // Nothing but the log file remains: the write test's file is gone again.
  for (const auto& entry : fs::directory_iterator(root_ / "base" / "log")) {
    EXPECT_EQ(entry.path().extension(), ".log") << entry.path();
  }
}

TEST_F(LogSetUpTest, TheExactValueChoosesTheLevelSet) {
  if (!LOG_TEST_PROBES) {
    GTEST_SKIP() << "the program under test writes no probe lines";
  }
  fs::create_directories(root_ / "base" / "log");
  struct Case {
    std::string Value;
    bool Info, StackTrace, DddError;
  };
  const Case cases[] = {{"debug", true, true, true},
                        {"info", false, true, false},
                        {"DEBUG", false, false, true},
                        {"Info", false, false, true},
                        {"x", false, false, true}};
  for (const Case& c : cases) {
    const RunResult r = Run({"--loglevel=" + c.Value, Base(), "--driver-levels=1"}, Home());
    ASSERT_TRUE(Exited(r)) << r.Err;
    EXPECT_EQ(r.Out.find("probe info") != std::string::npos, c.Info) << c.Value;
    EXPECT_EQ(r.Out.find("probe stack trace") != std::string::npos, c.StackTrace) << c.Value;
    EXPECT_EQ(r.Out.find("probe ddd error") != std::string::npos, c.DddError) << c.Value;
  }
}

TEST_F(LogSetUpTest, LinesNameTheirThreadInOneFile) {
  fs::create_directories(root_ / "base" / "log");
  const RunResult r = Run({"-l", "x", Base()}, Home());
  ASSERT_TRUE(Exited(r)) << r.Err;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(root_ / "base" / "log")) {
    files.push_back(entry.path().string());
  }
  ASSERT_EQ(files.size(), 1U);
  std::istringstream lines(ReadFile(files[0]));
  std::string line;
  int exceptionLines = 0;
  while (std::getline(lines, line)) {
    if (line.find("sllException") != std::string::npos) {
      ++exceptionLines;
      // date, time, thread id, level
      std::istringstream fields(line);
      std::string date, time, thread, level;
      fields >> date >> time >> thread >> level;
      EXPECT_FALSE(thread.empty());
      EXPECT_TRUE(std::all_of(thread.begin(), thread.end(), ::isdigit)) << line;
      EXPECT_EQ(level, "sllException") << line;
    }
  }
  EXPECT_EQ(exceptionLines, 2);
}

TEST_F(LogSetUpTest, WithoutABaseLogFolderTheDefaultFolderIsUsed) {
  // Beside the executable first.
  RunResult r = Run({"--loglevel=debug", Base()}, Home());
  ASSERT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(FirstLine(r.Out), "Logging to " + (root_ / "bin" / "log").string() + "/");
  EXPECT_NE(LogOf(root_ / "bin" / "log").find("driver failure"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "base" / "log"));
  EXPECT_EQ(fs::status(root_ / "bin" / "log").permissions() & fs::perms::all, fs::perms::owner_all);

  // A "log" that cannot be a folder beside the executable: the state folder.
  fs::remove_all(root_ / "bin" / "log");
  std::ofstream(root_ / "bin" / "log") << "in the way";
  r = Run({"--loglevel=debug", Base()}, Home());
  ASSERT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(FirstLine(r.Out), "Logging to " + (root_ / "state" / "velmora-log").string() + "/");
  EXPECT_NE(LogOf(root_ / "state" / "velmora-log").find("driver failure"), std::string::npos);

  // Without XDG_STATE_HOME: under HOME.
  r = Run({"--loglevel=debug", Base()}, {"HOME=" + (root_ / "home").string()});
  ASSERT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(FirstLine(r.Out),
            "Logging to " + (root_ / "home" / ".local" / "state" / "velmora-log").string() + "/");

  // Neither usable: the temporary folder.
  std::ofstream(root_ / "state2") << "not a folder";
  fs::create_directories(root_ / "tmp");
  r = Run({"--loglevel=debug", Base()},
          {"XDG_STATE_HOME=" + (root_ / "state2").string(), "TMPDIR=" + (root_ / "tmp").string()});
  ASSERT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(FirstLine(r.Out), "Logging to " + (root_ / "tmp" / "velmora-log").string() + "/");
  EXPECT_EQ(fs::status(root_ / "tmp" / "velmora-log").permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST_F(LogSetUpTest, ASharedTemporaryFolderNotOurOwnIsRefused) {
  std::ofstream(root_ / "state2") << "not a folder";
  fs::create_directories(root_ / "tmp" / "velmora-log");
  fs::permissions(root_ / "tmp" / "velmora-log", fs::perms::all);
  std::ofstream(root_ / "bin" / "log") << "in the way";
  const RunResult r =
      Run({"--loglevel=debug", Base()},
          {"XDG_STATE_HOME=" + (root_ / "state2").string(), "TMPDIR=" + (root_ / "tmp").string()});
  EXPECT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(r.Out.find("Logging to "), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("no writable log folder"), std::string::npos) << r.Err;
  EXPECT_TRUE(fs::is_empty(root_ / "tmp" / "velmora-log"));
}

TEST_F(LogSetUpTest, BaseDirectoryFromTheEnvironmentInAnyLetterCase) {
  fs::create_directories(root_ / "base" / "log");
  std::vector<std::string> environment = Home();
  environment.push_back("KespBaseDir=" + (root_ / "base").string());
  const RunResult r = Run({"-l", "info"}, environment);
  ASSERT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(FirstLine(r.Out), "Logging to " + (root_ / "base" / "log").string() + "/");
}

TEST_F(LogSetUpTest, AnUncaughtErrorIsInTheFileBeforeTheProgramDies) {
  if (!LOG_TEST_PROBES) {
    GTEST_SKIP() << "the program under test has no uncaught error to raise";
  }
  fs::create_directories(root_ / "base" / "log");
  const RunResult r = Run({"--loglevel=info", Base(), "--driver-uncaught=1"}, Home());
  EXPECT_TRUE(WIFSIGNALED(r.Status) && WTERMSIG(r.Status) == SIGABRT) << r.Status;
  const std::string log = LogOf(root_ / "base" / "log");
  EXPECT_EQ(Occurrences(log, "nobody catches this"), 1U) << log;
  EXPECT_NE(log.find("raised Exception #2: nobody catches this"), std::string::npos) << log;
  EXPECT_NE(log.find("uncaught exception: Exception #2, logged when raised"), std::string::npos)
      << log;
}

TEST_F(LogSetUpTest, APlantedFifoNeitherHoldsTheProgramNorGetsTheLog) {
  fs::create_directories(root_ / "base" / "log");
  const fs::path fifo = root_ / "base" / "log" / LogName();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const RunResult r = Run({"--loglevel=debug", Base()}, Home());
  EXPECT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(r.Err,
            "velmora: refusing the log file " + fifo.string() + ": it is not a regular file\n");
  EXPECT_EQ(FirstLine(r.Out), LoggingTo(root_ / "bin" / "log"));
  EXPECT_NE(LogOf(root_ / "bin" / "log").find("driver failure"), std::string::npos);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(LogSetUpTest, ALogFolderOthersCanWriteIsRefusedUnlessSticky) {
  const fs::path base = root_ / "base";
  const fs::path elsewhere = root_ / "elsewhere";
  struct Case {
    std::string_view Situation;
    fs::perms Mode;
    bool ThroughLink;
    std::string Refusal;  // empty: the base directory's log folder is used
  };
  const Case cases[] = {
      {"writable by all", fs::perms::all, false, "other users can write to it (mode 0777)"},
      {"writable by the group", fs::perms::owner_all | fs::perms::group_all, false,
       "its group can write to it (mode 0770)"},
      {"sticky", fs::perms::all | fs::perms::sticky_bit, false, ""},
      {"link to a folder writable by all", fs::perms::all, true,
       "other users can write to it (mode 0777)"},
      {"link to a good folder", fs::perms::owner_all, true, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(base / "log");
    fs::remove_all(elsewhere);
    fs::remove_all(root_ / "bin" / "log");
    const fs::path real = c.ThroughLink ? elsewhere : base / "log";
    fs::create_directories(real);
    fs::permissions(real, c.Mode);
    if (c.ThroughLink) {
      fs::create_directory_symlink(elsewhere, base / "log");
    }
    const RunResult r = Run({"--loglevel=debug", Base()}, Home());
    EXPECT_TRUE(Exited(r)) << c.Situation << ": " << r.Err;
    if (c.Refusal.empty()) {
      EXPECT_EQ(r.Err, "") << c.Situation;
      EXPECT_EQ(FirstLine(r.Out), LoggingTo(base / "log")) << c.Situation;
      EXPECT_NE(LogOf(real).find("driver failure"), std::string::npos) << c.Situation;
    } else {
      EXPECT_EQ(r.Err, "velmora: refusing the log folder " + (base / "log").string() +
                           "/: " + c.Refusal + "\n")
          << c.Situation;
      EXPECT_EQ(FirstLine(r.Out), LoggingTo(root_ / "bin" / "log")) << c.Situation;
      EXPECT_TRUE(fs::is_empty(real)) << c.Situation;
    }
  }
}

TEST_F(LogSetUpTest, ALogFolderOfAnotherUserIsRefused) {
  const fs::path folder = root_ / "base" / "log";
  fs::create_directories(folder);
  if (chown(folder.c_str(), 12345, 12345) != 0) {
    GTEST_SKIP() << "cannot give a folder to another user";
  }
  const RunResult r = Run({"--loglevel=debug", Base()}, Home());
  EXPECT_TRUE(Exited(r)) << r.Err;
  EXPECT_EQ(r.Err, "velmora: refusing the log folder " + folder.string() +
                       "/: it belongs to another user (uid 12345)\n");
  EXPECT_EQ(FirstLine(r.Out), LoggingTo(root_ / "bin" / "log"));
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
