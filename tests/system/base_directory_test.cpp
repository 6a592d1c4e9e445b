#include "system/base_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/command_line.h"

namespace velmora {
namespace {

struct BaseCase {
  std::string_view Situation;
  std::vector<std::string> Arguments;
  std::vector<std::string> Environment;
  std::string_view Executable;
  std::string_view Separator;
  std::string_view Expected;
};

TEST(BaseDirectory, FollowsOptionThenEnvironmentThenExecutableFolder) {
  const BaseCase cases[] = {
      // Windows-style paths: the rule is plain text handling and holds on every platform.
      {"beside", {}, {}, "C:\\Apps\\Suite\\app.exe", "\\", "C:\\Apps\\Suite\\"},
      {"Scripts", {}, {}, "C:\\Apps\\Suite\\Scripts\\app.exe", "\\", "C:\\Apps\\Suite\\"},
      {"dlls", {}, {}, "C:\\Apps\\Suite\\dlls\\app.exe", "\\", "C:\\Apps\\Suite\\"},
      {"dlls\\scripts",
       {},
       {},
       "C:\\Apps\\Suite\\dlls\\scripts\\app.exe",
       "\\",
       "C:\\Apps\\Suite\\"},
      {"scripts\\dlls",
       {},
       {},
       "C:\\Apps\\Suite\\scripts\\dlls\\app.exe",
       "\\",
       "C:\\Apps\\Suite\\scripts\\"},
      {"drive root", {}, {}, "C:\\app.exe", "\\", "C:\\"},
      {"option", {"app", "--kespbasedir=D:\\data"}, {}, "C:\\Apps\\app.exe", "\\", "D:\\data"},
      {"environment", {"app"}, {"kespbasedir=E:\\base\\"}, "C:\\Apps\\app.exe", "\\", "E:\\base\\"},
      // The same on POSIX paths.
      {"beside", {}, {}, "/opt/suite/velmora", "/", "/opt/suite/"},
      {"SCRIPTS", {}, {}, "/opt/suite/SCRIPTS/velmora", "/", "/opt/suite/"},
      {"Dlls", {}, {}, "/opt/suite/Dlls/velmora", "/", "/opt/suite/"},
      {"dlls/scripts", {}, {}, "/opt/suite/dlls/scripts/velmora", "/", "/opt/suite/"},
      {"scripts/dlls", {}, {}, "/opt/suite/scripts/dlls/velmora", "/", "/opt/suite/scripts/"},
      {"dlls/dlls climbs once", {}, {}, "/opt/dlls/dlls/velmora", "/", "/opt/dlls/"},
      {"only the last component", {}, {}, "/opt/scripts/bin/velmora", "/", "/opt/scripts/bin/"},
      {"a longer name", {}, {}, "/opt/myscripts/velmora", "/", "/opt/myscripts/"},
      {"root", {}, {}, "/velmora", "/", "/"},
      {"scripts under the root", {}, {}, "/scripts/velmora", "/", "/"},
      {"slash form",
       {"app", "/kespbasedir=/data"},
       {},
       "/opt/velmora",
       "/",
       SlashFormsAreOptions() ? "/data" : "/opt/"},
      {"relative stays relative",
       {"app", "--kespbasedir=data/x"},
       {},
       "/opt/velmora",
       "/",
       "data/x"},
      {"option wins", {"app", "--kespbasedir=/a"}, {"kespbasedir=/b"}, "/opt/velmora", "/", "/a"},
      {"empty option counts as absent",
       {"app", "--kespbasedir="},
       {"kespbasedir=/b"},
       "/opt/velmora",
       "/",
       "/b"},
      {"no separate value form", {"app", "--kespbasedir", "/a"}, {}, "/opt/velmora", "/", "/opt/"},
      {"name in any case", {"app"}, {"PATH=/bin", "KespBaseDir=/c"}, "/opt/velmora", "/", "/c"},
      {"empty variable", {"app"}, {"kespbasedir="}, "/opt/velmora", "/", "/opt/"},
      {"name prefix only", {"app"}, {"kespbasedirx=/c"}, "/opt/velmora", "/", "/opt/"},
      {"no executable path", {"app"}, {}, "", "/", ""},
  };
  for (const BaseCase& c : cases) {
    EXPECT_EQ(BaseDirectoryFrom(c.Arguments, c.Environment, c.Executable, c.Separator), c.Expected)
        << c.Situation << ": " << c.Executable;
  }
}

}  // namespace
}  // namespace velmora
