#include "run/run_summary.h"

#include <array>
#include <string_view>
#include <utility>

namespace velmora {

std::string RunSummaryText(const TaskCounts& counts) {
  std::string text = std::to_string(counts.Tasks);
  text += counts.Tasks == 1 ? " task" : " tasks";
  const std::array<std::pair<std::size_t, std::string_view>, 4> parts{{
      {counts.Succeeded, "succeeded"},
      {counts.Failed, "failed"},
      {counts.Stopped, "stopped"},
      {counts.NotRun(), "not run"},
  }};
  std::string_view separator = ": ";
  for (const auto& [count, word] : parts) {
    if (count == 0) {
      continue;
    }
    text += separator;
    text += std::to_string(count);
    text += ' ';
    text += word;
    separator = ", ";
  }
  return text;
}

}  // namespace velmora
