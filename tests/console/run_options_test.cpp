// The arguments that choose the console and those answered before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "console/console_mode.h"
#include "startup/info_request.h"

namespace velmora {
namespace {

using Arguments = std::vector<std::string>;

TEST(RunOptions, ConsoleModeFromTheArguments) {
  struct Case {
    std::vector<std::string> Arguments;
    ConsoleMode Mode;
  };
  const Case cases[] = {
      {{"velmora", "--json=x"}, ConsoleMode::None},
      {{"velmora", "--console"}, ConsoleMode::Progress},
      {{"velmora", "-j", "x", "--console"}, ConsoleMode::Progress},
      {{"velmora", "--console=log"}, ConsoleMode::Log},
      {{"velmora", "--console", "--console=log"}, ConsoleMode::Log},
      // The value of -j, and a document's name after "--", are no switches.
      {{"velmora", "-j", "--console"}, ConsoleMode::None},
      {{"velmora", "--", "--console"}, ConsoleMode::None},
      {{"velmora", "--", "--console=log"}, ConsoleMode::None},
      {{"velmora", "-console"}, ConsoleMode::None},
      {{"--console"}, ConsoleMode::None},
      {{"velmora", "/console=log"}, SlashFormsAreOptions() ? ConsoleMode::Log : ConsoleMode::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleRequestOf(c.Arguments).Mode, c.Mode) << ::testing::PrintToString(c.Arguments);
  }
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
      {{"velmora", "--", "--help"}, InfoRequest::None},
      {{"velmora", "-j", "--help"}, InfoRequest::None},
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
