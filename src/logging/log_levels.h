// The logging family's levels and the three level sets that the loglevel option selects.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

namespace velmora {

enum class TSynLogInfo {
  sllNone,
  sllInfo,
  sllDebug,
  sllTrace,
  sllWarning,
  sllError,
  sllEnter,
  sllLeave,
  sllLastError,
  sllException,
  sllExceptionOS,
  sllMemory,
  sllStackTrace,
  sllFail,
  sllSQL,
  sllCache,
  sllResult,
  sllDB,
  sllHTTP,
  sllClient,
  sllServer,
  sllServiceCall,
  sllServiceReturn,
  sllUserAuth,
  sllCustom1,
  sllCustom2,
  sllCustom3,
  sllCustom4,
  sllNewRun,
  sllDDDError,
  sllDDDInfo,
  sllMonitoring,
};

inline constexpr std::size_t SynLogInfoCount = 32;

// A set of levels, one bit per member.
class TSynLogInfos {
 public:
  constexpr TSynLogInfos() = default;
  constexpr TSynLogInfos(std::initializer_list<TSynLogInfo> members) {
    for (const TSynLogInfo member : members) {
      Include(member);
    }
  }
  constexpr void Include(TSynLogInfo member) { bits_ |= Bit(member); }
  constexpr bool Contains(TSynLogInfo member) const { return (bits_ & Bit(member)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TSynLogInfos&) const = default;

 private:
  static constexpr unsigned long Bit(TSynLogInfo member) {
    return 1UL << static_cast<unsigned>(member);
  }
  unsigned long bits_ = 0;
};

// The member's own name, e.g. "sllException".
std::string_view SynLogInfoName(TSynLogInfo member);

// The level set for a non-empty loglevel value, chosen by its exact, case-sensitive text:
// "debug" every member but sllNone, "info" the error set with sllStackTrace, anything else the
// error set with sllDDDError.
TSynLogInfos LogLevelSetFor(std::string_view value);

}  // namespace velmora
