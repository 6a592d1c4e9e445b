#include "run/task_command.h"

#include "exec/run_command.h"

namespace velmora {

std::string RunTaskCommand(const std::string& commandLine) {
  CommandRequest request;
  request.CommandLine = commandLine;
  request.Timeout = 3'600'000;
  return RunCommand(request);
}

void StopTaskCommands(StopAsk ask, const std::stop_token& hurry) {
  StopRunningChildren(StopGrace, ask, hurry);
}

}  // namespace velmora
