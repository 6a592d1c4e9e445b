// Console and system queries of the diagnostics: the console's width, the local time and the
// debug channel.
#pragma once

#include <ctime>
#include <string>

namespace velmora {

// Width in columns of the terminal on standard output; 80 when there is none or it reports
// fewer than 10 columns. Never fails.
int ConsoleWidth() noexcept;

// The rule behind ConsoleWidth: `columns` when the query succeeded and gave at least 10.
constexpr int ConsoleWidthFrom(bool queried, int columns) {
  return queried && columns >= 10 ? columns : 80;
}

// The current local wall-clock time.
std::tm LocalTimeNow() noexcept;

// Sends `message` to the system's debug channel; what happens there is not observed.
void WriteDebugOutput(const std::string& message) noexcept;

}  // namespace velmora
