#include "console/console_session.h"

#include <utility>

#include "base/error_line.h"
#include "system/console.h"
#include "system/standard_streams.h"

namespace velmora {

ConsoleOutput StandardConsoleOutput() {
  return ConsoleOutput{.Sink = StandardOutputSink(),
                       .Terminal = StandardOutputIsTerminal(),
                       .Width = ConsoleWidth()};
}

ConsoleSession::ConsoleSession(ConsoleMode mode, std::vector<std::string> arguments,
                               CommandRunner runner, std::ostream& errorOutput, IConsoleLoop& loop,
                               std::function<void()> wakeMainThread, ConsoleOutput output,
                               CommandStopper stopper)
    : errorOutput_(errorOutput),
      view_(mode, std::move(output.Sink), output.Terminal, output.Width, loop) {
  view_.SetCloseQuery([this] { return behaviour_->FormCloseQuery(); });
  view_.SetRunTimes([this] { return behaviour_->Times(); });
  behaviour_ = std::make_unique<TVisMain>(VisMainParts{.View = &view_,
                                                       .ErrorBox = &errorBox_,
                                                       .WakeMainThread = std::move(wakeMainThread),
                                                       .Runner = std::move(runner),
                                                       .Arguments = std::move(arguments),
                                                       .ErrorOutput = &errorOutput,
                                                       .StopCommands = std::move(stopper),
                                                       .Clock = {}});
  behaviour_->FormCreate();
}

int ConsoleSession::Finish() {
  view_.EndStatusLine();
  return behaviour_->ExitStatus();
}

void ConsoleSession::Interrupt() {
  // A refusal's line goes to the terminal too: it must not land on the status line.
  view_.EndStatusLine();
  const bool wasStopping = behaviour_->Stopping();
  behaviour_->Interrupt();
  if (!wasStopping && behaviour_->Stopping()) {
    WriteErrorLine(errorOutput_, "stopping the running task; Ctrl+C again ends it at once");
  }
}

}  // namespace velmora
