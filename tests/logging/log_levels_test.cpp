#include "logging/log_levels.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using enum TSynLogInfo;

TEST(LogLevelSet, ChosenByTheExactValue) {
  const TSynLogInfos info = {sllError, sllLastError, sllException, sllExceptionOS, sllStackTrace};
  const TSynLogInfos other = {sllError, sllLastError, sllException, sllExceptionOS, sllDDDError};
  TSynLogInfos all;
  for (std::size_t i = 1; i < SynLogInfoCount; ++i) {
    all.Include(static_cast<TSynLogInfo>(i));
  }
  const std::pair<std::string_view, TSynLogInfos> cases[] = {
      {"debug", all},    {"info", info},     {"DEBUG", other}, {"Info", other},
      {"debug ", other}, {"warning", other}, {"x", other},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(LogLevelSetFor(value), expected) << value;
  }
  EXPECT_FALSE(all.Contains(sllNone));
  EXPECT_TRUE(all.Contains(sllMonitoring));
  EXPECT_FALSE(info.Contains(sllInfo));
  EXPECT_FALSE(info.Contains(sllWarning));
}

TEST(LogLevelSet, MembersKeepTheirOrderAndNames) {
  EXPECT_EQ(static_cast<int>(sllNone), 0);
  EXPECT_EQ(static_cast<int>(sllException), 9);
  EXPECT_EQ(static_cast<int>(sllDDDError), 29);
  EXPECT_EQ(static_cast<int>(sllMonitoring), 31);
  EXPECT_EQ(SynLogInfoName(sllExceptionOS), "sllExceptionOS");
  EXPECT_EQ(SynLogInfoName(sllMonitoring), "sllMonitoring");
  EXPECT_EQ(SynLogInfoName(sllServiceReturn), "sllServiceReturn");
}

}  // namespace
}  // namespace velmora
