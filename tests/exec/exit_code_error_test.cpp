// The exit-code error stands apart from the other EOSErrors: its code is the child's exit code,
// and the standard output that the message leaves out comes with it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exec/run_command.h"
#include "exec_test_support.h"

namespace velmora {
namespace {

using exec_test::Helper;

// What the run raised, as the report reads it: the exit-code error, or nothing when another
// error ended the run.
std::optional<EExitCode> ExitCodeErrorOf(const std::string& commandLine) {
  try {
    RunCommand(commandLine, "", 60000, "", "", "", {}, "", {}, nullptr);
  } catch (const EExitCode& error) {
    return error;
  } catch (const Exception&) {
    return std::nullopt;
  }
  ADD_FAILURE() << "no error for " << commandLine;
  return std::nullopt;
}

TEST(ExitCodeError, CarriesTheCodeAndTheStandardOutput) {
  const std::optional<EExitCode> error = ExitCodeErrorOf(Helper("text partial stderr why exit 3"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Code(), 3U);
  EXPECT_EQ(error->StandardOutput(), "partial");
  EXPECT_EQ(error->Message(),
            "System error, (OS Code 3):\r\n" + exec_test::ExitCodeText(3) + " : why");
}

TEST(ExitCodeError, AStartErrorIsNotOne) {
  EXPECT_FALSE(ExitCodeErrorOf("/nonexistent/program"));
  EXPECT_FALSE(ExitCodeErrorOf(""));
}

}  // namespace
}  // namespace velmora
