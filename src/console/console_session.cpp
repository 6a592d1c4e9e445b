#include "console/console_session.h"

#include <utility>

#include "base/error_line.h"
#include "streams/console.h"
#include "streams/standard_streams.h"

namespace velmora {

ConsoleOutput StandardConsoleOutput() {
  return ConsoleOutput{.Sink = StandardOutputSink(),
                       .Terminal = StandardOutputIsTerminal(),
                       .Width = ConsoleWidth()};
}

void ConsoleSession::SerialLoop::Post(std::function<void()> operation) {
  loop_.Post([this, operation = std::move(operation)] {
    const auto held = handOver_.Lock();
    operation();
  });
}

void ConsoleSession::SerialLoop::StartTicker(std::chrono::milliseconds period,
                                             std::function<void()> tick) {
  const unsigned ticker = ++tickers_;
  loop_.Post([this, ticker, period, tick = std::move(tick)]() mutable {
    if (tickers_.load() != ticker) {
      return;
    }
    loop_.StartTicker(period, [this, tick = std::move(tick)] {
      const auto held = handOver_.Lock();
      tick();
    });
  });
}

void ConsoleSession::SerialLoop::StopTicker() {
  ++tickers_;
  loop_.StopTicker();
}

ConsoleSession::ConsoleSession(ConsoleMode mode, std::vector<std::string> arguments,
                               CommandRunner runner, std::ostream& errorOutput, IConsoleLoop& loop,
                               ConsoleOutput output, CommandStopper stopper)
    : errorOutput_(errorOutput),
      loop_(loop, *handOver_),
      view_(mode, std::move(output.Sink), output.Terminal, output.Width, loop_) {
  // The view calls these back from the controller's own calls, under the lock.
  view_.SetCloseQuery([this] { return run_->Controller().FormCloseQuery(); });
  view_.SetRunTimes([this] { return run_->Controller().Times(); });
  run_.emplace(handOver_, RunControllerParts{.View = &view_,
                                             .ErrorBox = &errorBox_,
                                             .WakeMainThread = {},
                                             .Runner = std::move(runner),
                                             .Arguments = std::move(arguments),
                                             .ErrorOutput = &errorOutput,
                                             .StopCommands = std::move(stopper),
                                             .Clock = {},
                                             .HandOver = {}});
}

void ConsoleSession::Show() {
  run_->Show();
}

int ConsoleSession::Finish() {
  return run_->With([this](RunController& controller) {
    run_->Close();
    view_.EndStatusLine();
    return controller.ExitStatus();
  });
}

std::optional<RunEnd> ConsoleSession::EndToNotify() const {
  const std::optional<RunEnd>& end = view_.End();
  // A signal may come once the walk is over, before the loop has ended.
  if (!end || !end->Notify || run_->Controller().Outcome() == RunOutcome::Terminated) {
    return std::nullopt;
  }
  return end;
}

void ConsoleSession::Interrupt() {
  run_->With([this](RunController& controller) {
    // A refusal's line goes to the terminal too: it must not land on the status line.
    view_.EndStatusLine();
    const bool wasStopping = controller.Stopping();
    controller.Interrupt();
    if (!wasStopping && controller.Stopping()) {
      WriteErrorLine(errorOutput_, "stopping the running task; Ctrl+C again ends it at once");
    }
  });
}

void ConsoleSession::TerminalLent(bool lent) {
  run_->With([this, lent](RunController& /*controller*/) { view_.SetTerminalLent(lent); });
}

void ConsoleSession::Terminate(int signalNumber) {
  run_->Terminate(signalNumber);
}

}  // namespace velmora
