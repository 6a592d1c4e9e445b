// Raised and caught errors in this process with logging on: each error's text reaches the log
// once, where it was raised when the log was on then, else where it was caught. Its own
// program, since the log set-up runs once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/command_line.h"
#include "base/errors.h"
#include "logging/log_setup.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Logging on, to a file only: standard output is closed while it is set up, so no console echo
// mixes with the test's own output. The scratch folder goes when the program ends.
class Logging {
 public:
  Logging() : early_("raised before logging was on") {
    fs::create_directory(root_ / "log");
    const std::string baseOption = "--kespbasedir=" + root_.string();
    const char* const arguments[] = {"test", "--loglevel=info", baseOption.c_str()};
    SetProcessArguments(3, arguments);
    std::fflush(stdout);
    const int savedOutput = dup(STDOUT_FILENO);
    close(STDOUT_FILENO);
    SetUpLogging();
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
    for (const auto& entry : fs::directory_iterator(root_ / "log")) {
      file_ = entry.path();
    }
  }
  Logging(const Logging&) = delete;
  Logging& operator=(const Logging&) = delete;

  const fs::path& File() const { return file_; }
  const Exception& Early() const { return early_; }

 private:
  Exception early_;
  test::ScratchFolder scratch_{"velmora-catch"};
  fs::path root_ = scratch_.Path();
  fs::path file_;
};

const Logging& LoggingOn() {
  static const Logging logging;
  return logging;
}

std::string LogText() {
  std::ifstream in(LoggingOn().File(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The number the raised line gave `text`, or empty when there is no such line.
std::string RaisedNumber(const std::string& log, const std::string& text) {
  const std::string prefix = "raised Exception #";
  for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
    const std::size_t digits = at + prefix.size();
    const std::size_t end = log.find_first_not_of("0123456789", digits);
    if (end != digits && log.compare(end, text.size() + 3, ": " + text + "\n") == 0) {
      return log.substr(digits, end - digits);
    }
  }
  return {};
}

class LogCatch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(LoggingOn().File().empty()); }
};

TEST_F(LogCatch, ARaisedErrorIsNamedByItsNumberWhereverItIsCaught) {
  const std::string text = "the task failed: " + std::string(100000, 'e') + " end";
  try {
    throw EOSError(text, 5);
  } catch (const Exception& error) {
    LogCaughtException(error, "site one");
  }
  // Carried to another thread and caught there as a copy.
  std::exception_ptr carried;
  std::thread([&carried] {
    try {
      throw Exception("carried failure");
    } catch (...) {
      carried = std::current_exception();
    }
  }).join();
  try {
    std::rethrow_exception(carried);
  } catch (const Exception& error) {
    const Exception copy = error;
    LogCaughtException(copy, "site two");
  }

  const std::string log = LogText();
  EXPECT_EQ(Occurrences(log, text), 1U);
  const std::string first = RaisedNumber(log, text);
  ASSERT_NE(first, "");
  EXPECT_EQ(Occurrences(log, "caught at site one: Exception #" + first + ", logged when raised\n"),
            1U);
  EXPECT_EQ(Occurrences(log, "carried failure"), 1U);
  const std::string second = RaisedNumber(log, "carried failure");
  ASSERT_NE(second, "");
  EXPECT_NE(second, first);
  EXPECT_EQ(Occurrences(log, "caught at site two: Exception #" + second + ", logged when raised\n"),
            1U);
}

TEST_F(LogCatch, AnErrorNotLoggedWhenRaisedHasItsTextAtTheCatch) {
  try {
    throw std::runtime_error("a standard failure");
  } catch (const std::exception& error) {
    LogCaughtException(error, "site three");
  }
  EXPECT_EQ(LoggingOn().Early().LogNumber(), 0U);
  LogCaughtException(LoggingOn().Early(), "site four");

  const std::string log = LogText();
  EXPECT_EQ(Occurrences(log, "a standard failure"), 1U);
  EXPECT_EQ(Occurrences(log, "caught at site three: a standard failure\n"), 1U);
  EXPECT_EQ(Occurrences(log, "raised before logging was on"), 1U);
  EXPECT_EQ(Occurrences(log, "caught at site four: raised before logging was on\n"), 1U);
}

}  // namespace
}  // namespace velmora
