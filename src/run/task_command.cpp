#include "run/task_command.h"

#include "exec/run_command.h"
#include "run/task_output.h"

namespace velmora {

namespace {

std::string RunTask(const TaskCommand& task, ITerminalLender* terminal) {
  const TaskOptions& options = task.Options;
  CommandRequest request;
  request.CommandLine = task.CommandLine;
  request.Timeout = options.TimeoutMs();
  request.TimeoutMessage = options.TimeoutMessage();
  request.InputText = options.Input.value_or("");
  request.WorkingDirectory = options.WorkDir.value_or("");
  request.Environment = options.Env;
  request.Shell = options.Shell;
  request.Terminal = terminal;
  if (const TaskOutput* output = task.Output) {
    request.OnOutput = output->OnOutput;
    request.KeptOutputBytes = output->KeptBytes;
  }
  return RunCommand(request);
}

}  // namespace

std::string RunTaskCommand(const TaskCommand& task) {
  return RunTask(task, nullptr);
}

CommandRunner TaskCommandRunner(std::shared_ptr<ITerminalLender> terminal) {
  return [terminal = std::move(terminal)](const TaskCommand& task) {
    return RunTask(task, terminal.get());
  };
}

void StopTaskCommands(StopAsk ask, const std::stop_token& hurry) {
  StopRunningChildren(StopGrace, ask, hurry);
}

}  // namespace velmora
