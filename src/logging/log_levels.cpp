#include "logging/log_levels.h"

#include <array>

namespace velmora {
namespace {

constexpr std::array<std::string_view, SynLogInfoCount> Names = {
    "sllNone",       "sllInfo",        "sllDebug",         "sllTrace",
    "sllWarning",    "sllError",       "sllEnter",         "sllLeave",
    "sllLastError",  "sllException",   "sllExceptionOS",   "sllMemory",
    "sllStackTrace", "sllFail",        "sllSQL",           "sllCache",
    "sllResult",     "sllDB",          "sllHTTP",          "sllClient",
    "sllServer",     "sllServiceCall", "sllServiceReturn", "sllUserAuth",
    "sllCustom1",    "sllCustom2",     "sllCustom3",       "sllCustom4",
    "sllNewRun",     "sllDDDError",    "sllDDDInfo",       "sllMonitoring",
};

}  // namespace

std::string_view SynLogInfoName(TSynLogInfo member) {
  const auto index = static_cast<std::size_t>(member);
  return index < Names.size() ? Names[index] : std::string_view("sllUnknown");
}

TSynLogInfos LogLevelSetFor(std::string_view value) {
  using enum TSynLogInfo;
  if (value == "debug") {
    TSynLogInfos all;
    for (std::size_t i = 1; i < SynLogInfoCount; ++i) {
      all.Include(static_cast<TSynLogInfo>(i));
    }
    return all;
  }
  if (value == "info") {
    return {sllError, sllLastError, sllException, sllExceptionOS, sllStackTrace};
  }
  return {sllError, sllLastError, sllException, sllExceptionOS, sllDDDError};
}

}  // namespace velmora
