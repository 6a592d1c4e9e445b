#include "product_shared/default_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/paths.h"

namespace velmora {
namespace {

TEST(SharedSettings, DefaultsInFieldOrder) {
  // The platform's own separator joins the sub-folders.
  const std::string separator(PathSeparator);
  const SharedSettings s = DefaultSharedSettings("suite" + separator);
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

  const SharedSettings given = DefaultSharedSettings("D:\\data");
  EXPECT_EQ(given.ConfigFolder, "D:\\data" + separator + "conf.d");
}

TEST(RandomPassword, DrawsPrintableAsciiOfTheGivenLength) {
  std::set<char> seen;
  std::set<std::string> passwords;
  for (int i = 0; i < 200; ++i) {
    const std::string password = RandomPassword(StartUpPasswordLength);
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
