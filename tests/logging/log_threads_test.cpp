// The log set-up in this process, with errors raised and caught on many threads at once: every
// line reaches the one file whole. Its own program, since the set-up runs once per process.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "base/command_line.h"
#include "base/errors.h"
#include "logging/log_setup.h"
#include "support/posix_output.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(LogFromThreads, EveryRaisedAndCaughtErrorIsOneWholeLine) {
  const test::ScratchFolder scratch("velmora-threads");
  const fs::path base = scratch.Path();
  fs::create_directories(base / "log");
  const std::string baseOption = "--kespbasedir=" + base.string();
  const char* const arguments[] = {"test", "--loglevel=x", baseOption.c_str()};
  SetProcessArguments(3, arguments);

  constexpr int Threads = 8;
  constexpr int PerThread = 50;
  {
    const test::ScopedFd devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
    const test::ScopedStdoutRedirect quiet(devNull.Get());
    SetUpLogging();
    std::vector<std::jthread> workers;
    for (int t = 0; t < Threads; ++t) {
      workers.emplace_back([t] {
        for (int i = 0; i < PerThread; ++i) {
          try {
            throw EOSError("failure " + std::to_string(t) + "." + std::to_string(i), 5);
          } catch (const Exception& error) {
            LogCaughtException(error, "worker");
          }
        }
      });
    }
  }

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(base / "log")) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1U);
  std::ifstream log(files[0]);
  std::string line;
  int raised = 0;
  int caught = 0;
  std::getline(log, line);  // the header
  const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+ sllException +)"
                         R"((?:raised Exception #(\d+): failure \d+\.\d+|)"
                         R"(caught at worker: Exception #(\d+), logged when raised))");
  std::smatch match;
  std::set<std::string> raisedNumbers;
  std::set<std::string> caughtNumbers;
  while (std::getline(log, line)) {
    ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
    if (match[1].matched) {
      ++raised;
      raisedNumbers.insert(match[1]);
    } else {
      ++caught;
      caughtNumbers.insert(match[2]);
    }
  }
  EXPECT_EQ(raised, Threads * PerThread);
  EXPECT_EQ(caught, Threads * PerThread);
  // Each error has its own number, and every catch names one that was raised.
  EXPECT_EQ(raisedNumbers.size(), static_cast<std::size_t>(Threads * PerThread));
  EXPECT_EQ(caughtNumbers, raisedNumbers);
}

}  // namespace
}  // namespace velmora
