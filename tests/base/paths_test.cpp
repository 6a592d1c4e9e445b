#include "base/paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

struct JoinCase {
  std::vector<std::string_view> Parts;
  bool EndWithSeparator;
  std::string_view Separator;
  std::string_view Expected;
};

TEST(JoinPath, JoinsPartsWithTheGivenSeparatorOnly) {
  const JoinCase cases[] = {
      {{"D:\\data", "conf.d"}, false, "\\", "D:\\data\\conf.d"},
      {{"C:\\Apps\\Suite\\", "conf.d"}, false, "\\", "C:\\Apps\\Suite\\conf.d"},
      {{"C:/Apps/", "conf.d"}, false, "\\", "C:/Apps/\\conf.d"},
      {{"", "conf.d"}, false, "\\", "conf.d"},
      {{"/opt/suite", "log"}, false, "/", "/opt/suite/log"},
      {{"/opt/suite/", "log"}, false, "/", "/opt/suite/log"},
      {{"/opt/suite", "log"}, true, "/", "/opt/suite/log/"},
      {{"a", "", "b"}, false, "/", "a/b"},
      {{"a", "b/"}, true, "/", "a/b//"},
      {{}, false, "/", ""},
      {{}, true, "/", "/"},
      {{"only"}, false, "/", "only"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(JoinPath(c.Parts, c.EndWithSeparator, c.Separator), c.Expected)
        << "first part '" << (c.Parts.empty() ? "" : c.Parts.front()) << "'";
  }
}

TEST(FolderPart, DropsTheLastSeparatorUnlessItEndsARoot) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C:\\Apps\\app.exe", "C:\\Apps"},
      {"C:\\app.exe", "C:\\"},
      {"/opt/app", "/opt"},
      {"/app", "/"},
      {"//server/app", "//server"},
      {"a//b", "a//"},
      {"app", ""},
      {"", ""},
  };
  for (const auto& [path, folder] : cases) {
    EXPECT_EQ(FolderPart(path), folder) << path;
  }
  EXPECT_EQ(LastComponent("/opt/Scripts"), "Scripts");
  EXPECT_EQ(LastComponent("C:\\"), "");
  EXPECT_EQ(LastComponent("plain"), "plain");
}

}  // namespace
}  // namespace velmora
