#include "base/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora {
namespace {

// Splits a blank-separated argument list and puts a program path in front as argument 0.
std::vector<std::string> Arguments(const std::string& line) {
  std::vector<std::string> args{"/opt/velmora/velmora"};
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    args.push_back(word);
  }
  return args;
}

struct OptionCase {
  const char* Arguments;
  const char* Expected;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << '"' << c.Arguments << '"';
}

class LogLevelOption : public testing::TestWithParam<OptionCase> {};

// With the slash forms, as Windows reads them.
TEST_P(LogLevelOption, ReadsTheFirstMatchingForm) {
  const auto args = Arguments(GetParam().Arguments);
  EXPECT_EQ(ReadCommandLineOption(args, "loglevel", "l", "", true), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LogLevelOption,
    testing::Values(OptionCase{"", ""}, OptionCase{"--loglevel=debug", "debug"},
                    OptionCase{"/loglevel=debug", "debug"}, OptionCase{"-l debug", "debug"},
                    OptionCase{"/l debug", "debug"}, OptionCase{"-ldebug", "debug"},
                    OptionCase{"-l=debug", "=debug"}, OptionCase{"--loglevel debug", ""},
                    OptionCase{"-loglevel=debug", "oglevel=debug"},
                    OptionCase{"--LogLevel=debug", ""}, OptionCase{"-L debug", ""},
                    OptionCase{"--loglevel=a=b", "a=b"},
                    OptionCase{"--loglevel=info --loglevel=debug", "info"},
                    OptionCase{"--loglevel= -l debug", ""}, OptionCase{"demo -l info", "info"},
                    OptionCase{"-l", ""}, OptionCase{"-l --json=x.json", "--json=x.json"},
                    OptionCase{"-l -l", "-l"}, OptionCase{"/loglevel debug -l x", "oglevel"}));

// On POSIX a slash begins a path: the slash forms are read as nothing, the dash forms as ever.
TEST(CommandLineOption, WithoutSlashFormsOnlyTheDashFormsCount) {
  const OptionCase cases[] = {
      {"/loglevel=debug", ""},
      {"/l debug", ""},
      {"/ldebug", ""},
      {"/l /lx -l info", "info"},
      {"--loglevel=debug", "debug"},
      {"-l /var/log", "/var/log"},
  };
  for (const OptionCase& c : cases) {
    EXPECT_EQ(ReadCommandLineOption(Arguments(c.Arguments), "loglevel", "l", "", false), c.Expected)
        << c.Arguments;
  }
}

TEST(CommandLineOption, TheSearchEndsAtTheEndOfTheOptions) {
  for (const bool slashForms : {false, true}) {
    EXPECT_EQ(ReadCommandLineOption(Arguments("-- --json=a.json"), "json", "j", "d", slashForms),
              "d");
    EXPECT_EQ(
        ReadCommandLineOption(Arguments("--json=a.json -- --json=b"), "json", "j", "d", slashForms),
        "a.json");
    // The value of -j may be "--" itself.
    EXPECT_EQ(ReadCommandLineOption(Arguments("-j -- x"), "json", "j", "d", slashForms), "--");
  }
}

// The platform's own reading: the slash forms are options on Windows only.
TEST(CommandLineOption, SlashFormsAreWindowsOptions) {
#ifdef _WIN32
  const std::string expected = "x.json";
#else
  const std::string expected = "none";
#endif
  EXPECT_EQ(ReadCommandLineOption(Arguments("/j x.json"), "json", "j", "none"), expected);
  EXPECT_EQ(ReadCommandLineOption(Arguments("/json=x.json"), "json", "j", "none"), expected);
}

TEST(CommandLineOption, DefaultComesBackUnchangedWhenNothingMatches) {
  EXPECT_EQ(ReadCommandLineOption(Arguments("--json file.json"), "json", "j", "fallback"),
            "fallback");
  EXPECT_EQ(ReadCommandLineOption(Arguments("-l"), "loglevel", "l", "dflt"), "dflt");
}

TEST(CommandLineOption, EmptyLongValueStopsTheSearch) {
  EXPECT_EQ(ReadCommandLineOption(Arguments("--json= --json=b.json"), "json", "j", "d"), "");
}

TEST(CommandLineOption, ValueKeepsEverythingAfterTheFirstEquals) {
  EXPECT_EQ(ReadCommandLineOption(Arguments("--json=C:\\a=b.json"), "json", "j", ""),
            "C:\\a=b.json");
}

TEST(CommandLineOption, ArgumentZeroIsNeverExamined) {
  const std::vector<std::string> args{"--loglevel=debug", "-l", "info"};
  EXPECT_EQ(ReadCommandLineOption(args, "loglevel", "l", ""), "info");
  const std::vector<std::string> onlyProgram{"--loglevel=debug"};
  EXPECT_EQ(ReadCommandLineOption(onlyProgram, "loglevel", "l", "none"), "none");
}

TEST(CommandLineOption, EmptyNamesSwitchTheirFormsOff) {
  const auto args = Arguments("--kespbasedir=/srv -k x");
  EXPECT_EQ(ReadCommandLineOption(args, "kespbasedir", "", ""), "/srv");
  EXPECT_EQ(ReadCommandLineOption(args, "", "k", ""), "x");
  EXPECT_EQ(ReadCommandLineOption(args, "", "", "d"), "d");
}

TEST(CommandLineOption, ShortNameOfSeveralCharactersNeverMatches) {
  EXPECT_EQ(ReadCommandLineOption(Arguments("-lx debug"), "loglevel", "lx", "d"), "d");
}

TEST(CommandLineOption, PendingValueIsTakenWhateverItLooksLike) {
  std::vector<std::string> args{"prog", "-j", "", "--json=late"};
  EXPECT_EQ(ReadCommandLineOption(args, "json", "j", "d"), "");
}

TEST(CommandLineOption, ProcessArgumentsAreReadAsRecorded) {
  const char* argv[] = {"velmora", "demo", "--loglevel=info"};
  SetProcessArguments(3, argv);
  EXPECT_EQ(ProcessArguments().size(), 3U);
  EXPECT_EQ(ReadCommandLineOption("loglevel", "l", ""), "info");
  SetProcessArguments(0, nullptr);
  EXPECT_EQ(ReadCommandLineOption("loglevel", "l", "off"), "off");
}

}  // namespace
}  // namespace velmora
