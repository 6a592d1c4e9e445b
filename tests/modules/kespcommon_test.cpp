#include "modules/kespcommon.h"

#include <gtest/gtest.h>

#include <set>

#include "base/paths.h"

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
      {"slash form", {"app", "/kespbasedir=/data"}, {}, "/opt/velmora", "/", "/data"},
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

TEST(KespSettings, DefaultsInFieldOrder) {
  // The platform's own separator joins the sub-folders.
  const std::string separator(PathSeparator);
  const TKespSettings s = DefaultKespSettings("suite" + separator);
  EXPECT_EQ(s.Text1, "");
  EXPECT_EQ(s.Number2, 0.0);
  EXPECT_TRUE(s.List3.empty());
  EXPECT_EQ(s.Port, 8088);
  EXPECT_EQ(s.Count5, 10);
  EXPECT_EQ(s.Environment, "PROD");
  EXPECT_EQ(s.DevelopmentFolder, "C:\\kespdev");
  EXPECT_EQ(s.ConfigFolder, "suite" + separator + "conf.d");
  EXPECT_EQ(s.SslFolder, "suite" + separator + "ssl");
  for (const std::string* text : {&s.Text6, &s.Text7, &s.Text12, &s.Text13, &s.Text14, &s.Text15,
                                  &s.Text16, &s.Text17, &s.Text24}) {
    EXPECT_EQ(*text, "");
  }
  EXPECT_TRUE(s.Flag18);
  EXPECT_EQ(s.UpdateCheckUrl, "https://updates.velmora.example/check_update_result_update.json");
  EXPECT_EQ(s.PackageListUrl, "https://www.velmora.example/store/packages_list");
  EXPECT_EQ(s.ReleaseHistoryUrl, "https://www.velmora.example/kesp/history_release.json");
  EXPECT_EQ(s.AgentListUrlTemplate,
            "https://www.velmora.example/kesp/releases/kesp-{{full_version}}/kesp_agent_list.json");
  EXPECT_EQ(s.Number23, 0);

  const TKespSettings given = DefaultKespSettings("D:\\data");
  EXPECT_EQ(given.ConfigFolder, "D:\\data" + separator + "conf.d");
}

TEST(RandomPassword, DrawsPrintableAsciiOfTheGivenLength) {
  std::set<char> seen;
  std::set<std::string> passwords;
  for (int i = 0; i < 200; ++i) {
    const std::string password = RandomPassword(KespPasswordLength);
    ASSERT_EQ(password.size(), 24U);
    for (const char c : password) {
      ASSERT_TRUE(c > ' ' && c < 127) << static_cast<int>(c);
      seen.insert(c);
    }
    passwords.insert(password);
  }
  EXPECT_EQ(passwords.size(), 200U);
  // 4800 draws over 94 characters: every one of them turns up.
  EXPECT_EQ(seen.size(), 94U);
  EXPECT_EQ(RandomPassword(0), "");
  EXPECT_EQ(RandomPassword(1000).size(), 1000U);
}

}  // namespace
}  // namespace velmora
