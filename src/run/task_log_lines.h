// The lines RunController writes in the log area for a task, in this order: a heading of three
// lines (the banner, "TASK N : description", "COMMAND : command line"), then "Done.", "With
// result command:" and the command's output, or one "EXCEPTION : " line with the error (and a
// "STOPPED : " line when that failure ends the run). The
// console view reads them back to tell a failure from a command's output.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view TaskBannerLine = "===================";
inline constexpr std::string_view TaskDoneLine = "Done.";
inline constexpr std::string_view TaskResultHeaderLine = "With result command:";
inline constexpr int TaskHeadingLineCount = 3;

// `number` counts the tasks, not the items of "tasks".
inline std::string TaskNumberLine(int number, std::string_view description) {
  std::string line = "TASK " + std::to_string(number) + " : ";
  return line.append(description);
}

inline std::string TaskCommandLine(std::string_view commandLine) {
  std::string line = "COMMAND : ";
  return line.append(commandLine);
}

inline std::string TaskFailureLine(std::string_view error) {
  std::string line = "EXCEPTION : ";
  return line.append(error);
}

// After the failure line of a task with "stoponfailure", which ends the run there.
inline std::string RunStoppedLine(int number) {
  return "STOPPED : task " + std::to_string(number) +
         " failed and has \"stoponfailure\"; the tasks after it do not run";
}

}  // namespace velmora
