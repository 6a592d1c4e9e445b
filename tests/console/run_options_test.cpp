// The arguments that choose the console and those answered before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_mode.h"
#include "startup/info_request.h"

namespace velmora {
namespace {

using Arguments = std::vector<std::string>;

TEST(RunOptions, ConsoleModeFromTheArguments) {
  struct Case {
    std::vector<std::string> Arguments;
    ConsoleMode Mode;
    bool Warned;
  };
  const Case cases[] = {
      {{"velmora", "--json=x"}, ConsoleMode::None, false},
      {{"velmora", "--console"}, ConsoleMode::Progress, false},
      {{"velmora", "-j", "x", "--console"}, ConsoleMode::Progress, false},
      {{"velmora", "--console=log"}, ConsoleMode::Log, false},
      {{"velmora", "/console=log"}, ConsoleMode::Log, false},
      {{"velmora", "--console", "--console=log"}, ConsoleMode::Log, false},
      // As every option: the first occurrence counts, an empty value is no value.
      {{"velmora", "--console=", "--console=log"}, ConsoleMode::None, false},
      {{"velmora", "--console=", "--console"}, ConsoleMode::Progress, false},
      {{"velmora", "--console=LOG"}, ConsoleMode::Progress, true},
      {{"velmora", "-console"}, ConsoleMode::None, false},
      {{"--console"}, ConsoleMode::None, false},
  };
  for (const Case& c : cases) {
    const ConsoleRequest request = ConsoleRequestOf(c.Arguments);
    EXPECT_EQ(request.Mode, c.Mode) << ::testing::PrintToString(c.Arguments);
    EXPECT_EQ(!request.Warning.empty(), c.Warned) << ::testing::PrintToString(c.Arguments);
  }
  EXPECT_EQ(ConsoleRequestOf(Arguments{"velmora", "--console=LOG"}).Warning,
            "unknown console mode \"LOG\" (known: --console, --console=log); running as "
            "--console");
}

TEST(RunOptions, HelpAndVersionAreWholeArguments) {
  struct Case {
    std::vector<std::string> Arguments;
    InfoRequest Request;
  };
  const Case cases[] = {
      {{"velmora"}, InfoRequest::None},
      {{"velmora", "--help"}, InfoRequest::Help},
      {{"velmora", "-h"}, InfoRequest::Help},
      {{"velmora", "demo", "--version"}, InfoRequest::Version},
      {{"velmora", "--version", "--help"}, InfoRequest::Version},
      {{"velmora", "-help"}, InfoRequest::None},
      {{"velmora", "--help=x"}, InfoRequest::None},
      {{"velmora", "-hx"}, InfoRequest::None},
      {{"velmora", "--Version"}, InfoRequest::None},
      {{"--help"}, InfoRequest::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InfoRequestOf(c.Arguments), c.Request) << ::testing::PrintToString(c.Arguments);
  }
}

TEST(RunOptions, VersionLineFallsBackToTheBuiltVersion) {
  EXPECT_EQ(VersionLine("1.2.3.4", "1.0.0.0"), "velmora 1.2.3.4\n");
  EXPECT_EQ(VersionLine("", "1.0.0.0"), "velmora 1.0.0.0\n");
}

}  // namespace
}  // namespace velmora
