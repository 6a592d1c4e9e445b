// The run report of an earlier run, read back for the estimate of a new one (--estimate-from):
// how long each of its tasks took. The file comes from outside and is trusted in nothing: it
// is read up to a limit, and anything that is not a report this program wrote is refused as a
// whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// A task of the earlier run that ran to its end (it succeeded or failed), with its texts as
// the report holds them (null ones absent).
struct EarlierTask {
  std::optional<std::string> Description;
  std::optional<std::string> Command;
  std::chrono::milliseconds Duration{0};
};

inline constexpr std::size_t EarlierReportLimit = std::size_t{128} << 20U;

// The value of --estimate-from=REPORT; nothing when it is absent or empty.
std::optional<std::string> EstimateFromOption(std::span<const std::string> arguments);

// The tasks of the report in `fileName` that ran to their end, in the report's order. Raises
// Exception with a one-line message naming the file when it cannot be read, is larger than
// EarlierReportLimit, or is not a run report.
std::vector<EarlierTask> ReadEarlierReport(const std::string& fileName);

}  // namespace velmora
