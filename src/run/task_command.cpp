#include "run/task_command.h"

#include "exec/kesputils.h"

namespace velmora {

std::string RunTaskCommand(const std::string& commandLine) {
  constexpr int OneHourMs = 3600000;
  return RunCommand(commandLine, "", OneHourMs, "", "", "", {}, "", {}, nullptr);
}

void StopTaskCommands(StopAsk ask, const std::stop_token& hurry) {
  StopRunningChildren(StopGrace, ask, hurry);
}

}  // namespace velmora
