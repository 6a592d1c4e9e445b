#include "run/task_command.h"

#include "exec/run_command.h"
#include "run/task_output.h"

namespace velmora {

namespace {

std::string RunTask(const std::string& commandLine, ITerminalLender* terminal) {
  CommandRequest request;
  request.CommandLine = commandLine;
  request.Timeout = OneHourMs;
  request.Terminal = terminal;
  if (const OutputCallback* output = CurrentTaskOutput()) {
    request.OnOutput = *output;
  }
  return RunCommand(request);
}

}  // namespace

std::string RunTaskCommand(const std::string& commandLine) {
  return RunTask(commandLine, nullptr);
}

CommandRunner TaskCommandRunner(std::shared_ptr<ITerminalLender> terminal) {
  return [terminal = std::move(terminal)](const std::string& commandLine) {
    return RunTask(commandLine, terminal.get());
  };
}

void StopTaskCommands(StopAsk ask, const std::stop_token& hurry) {
  StopRunningChildren(StopGrace, ask, hurry);
}

}  // namespace velmora
