// Which arguments the check takes as options, values and operands, on each platform's
// syntax; the mistakes' lines themselves are tested on the built program
// (tests/main/console_program_test.cpp).
#include "base/command_line_check.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_options.h"

namespace velmora {
namespace {

std::vector<std::string> Arguments(const std::string& line) {
  std::vector<std::string> args{"velmora"};
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    args.push_back(word);
  }
  return args;
}

struct ReadingCase {
  const char* Arguments;
  bool Mistaken;
  std::vector<std::string> Operands;
  std::vector<std::string_view> Switches;
};

void ExpectReadings(const std::vector<ReadingCase>& cases, bool slashForms) {
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const CommandLineReading reading = ReadCommandLine(Arguments(c.Arguments), slashForms);
    EXPECT_EQ(!reading.Mistake.empty(), c.Mistaken) << reading.Mistake;
    EXPECT_EQ(reading.Operands, c.Operands);
    EXPECT_EQ(reading.Switches, c.Switches);
  }
}

TEST(CommandLineCheck, TheFormsOfTheOptionsBeforeTheCheckKeepTheirReading) {
  // What the option reader takes, the check allows, on both platforms.
  const std::vector<ReadingCase> cases = {
      {"demo -l=debug --json=", false, {}, {}},
      {"-loglevel=debug -jx.json", false, {}, {}},
      {"--loglevel=a=b --kespbasedir= a.json", false, {"a.json"}, {}},
      {"--json=a --json=b", false, {}, {}},
      // A separate value is taken whatever it looks like, "--" and a dashed name included.
      {"-l --check -j --", false, {}, {}},
      {"-j -h --console", false, {}, {"console"}},
  };
  ExpectReadings(cases, false);
  ExpectReadings(cases, true);
}

TEST(CommandLineCheck, OperandsSwitchesAndTheEndOfTheOptions) {
  ExpectReadings(
      {
          {"", false, {}, {}},
          {"demo --console", false, {}, {"console"}},
          {"--console tasks.json --check", false, {"tasks.json"}, {"console", "check"}},
          {"- --console=log", false, {"-"}, {}},
          {"-- --help", false, {"--help"}, {}},
          {"-- --help -j", true, {"--help", "-j"}, {}},
          {"--check -- --", false, {"--"}, {"check"}},
          {"x demo", true, {"x", "demo"}, {}},
          // After "--" a file may be named demo.
          {"--console -- demo", false, {"demo"}, {"console"}},
          {"--console demo", true, {"demo"}, {"console"}},
          {"--help -h --version", false, {}, {"help", "help", "version"}},
          // A mistake leaves the rest read as far as it goes.
          {"--bogus --check a.json", true, {"a.json"}, {"check"}},
      },
      false);
}

TEST(CommandLineCheck, SlashFormsAreOptionsOnlyWithTheirSyntax) {
  ExpectReadings(
      {
          {"/j /jobs/setup.json", true, {"/j", "/jobs/setup.json"}, {}},
          {"--console /jobs/setup.json", false, {"/jobs/setup.json"}, {"console"}},
          {"/check", false, {"/check"}, {}},
      },
      false);
  ExpectReadings(
      {
          {"/j setup.json /lx", false, {}, {}},
          {"/json=a.json /loglevel=debug /kespbasedir=C:\\x", false, {}, {}},
          {"/check /console a.json", false, {"a.json"}, {"check", "console"}},
          {"/console=log /h", false, {}, {"help"}},
          {"/bogus", true, {}, {}},
          {"/console=lines", true, {}, {}},
      },
      true);
}

TEST(CommandLineCheck, HasSwitchReadsThePlatformsReading) {
  EXPECT_TRUE(HasSwitch(Arguments("a.json --check"), "check"));
  EXPECT_FALSE(HasSwitch(Arguments("-- --check"), "check"));
  EXPECT_FALSE(HasSwitch(Arguments("-l --check"), "check"));
  EXPECT_FALSE(HasSwitch(Arguments("--check=yes"), "check"));
}

TEST(CommandLineCheck, NearestOption) {
  const std::pair<const char*, const char*> cases[] = {
      {"--consol", "--console"},
      {"--CONSOLE", "--console"},
      {"--hepl", "--help"},
      {"--vers", "--version"},
      {"--estimate", "--estimate-from"},
      {"-V", "--version"},
      {"-J", "-j"},
      {"-?", "-h"},
      {"--repotr", "--report"},
      {"-check", "--check"},
      {"/jsn", "--json"},
      {"--kespbase", "--kespbasedir"},
  };
  for (const auto& [given, nearest] : cases) {
    EXPECT_EQ(NearestOption(given), nearest) << given;
  }
}

// Rows are added by hand: two with one name would make one of them unreachable.
TEST(KnownOptionsTable, NamesAreUniqueAndValuedOptionsNameTheirValue) {
  std::set<std::string_view> longNames;
  std::set<char> shortNames;
  for (const KnownOption& option : KnownOptions()) {
    EXPECT_TRUE(longNames.insert(option.Long).second) << option.Long;
    if (option.Short != '\0') {
      EXPECT_TRUE(shortNames.insert(option.Short).second) << option.Long;
    }
    EXPECT_EQ(option.ValueName.empty(), option.Value == OptionValue::None) << option.Long;
    EXPECT_TRUE(option.Allowed.empty() || option.Value != OptionValue::None) << option.Long;
    EXPECT_EQ(FindOption(option.Long), &option);
  }
}

}  // namespace
}  // namespace velmora
