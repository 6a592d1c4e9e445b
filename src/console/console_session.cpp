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
  view_.SetCloseQuery([this] { return behaviour_->FormCloseQuery(); });
  view_.SetRunTimes([this] { return behaviour_->Times(); });
  behaviour_ = std::make_unique<TVisMain>(VisMainParts{.View = &view_,
                                                       .ErrorBox = &errorBox_,
                                                       .WakeMainThread = {},
                                                       .Runner = std::move(runner),
                                                       .Arguments = std::move(arguments),
                                                       .ErrorOutput = &errorOutput,
                                                       .StopCommands = std::move(stopper),
                                                       .Clock = {},
                                                       .HandOver = handOver_});
  behaviour_->FormCreate();
}

ConsoleSession::~ConsoleSession() {
  // Not held while the behaviour goes: its stopper may be waiting for the lock to be refused.
  const auto held = handOver_->Lock();
  handOver_->Close();
}

void ConsoleSession::Show() {
  const auto held = handOver_->Lock();
  behaviour_->Show();
}

int ConsoleSession::Finish() {
  const auto held = handOver_->Lock();
  handOver_->Close();
  view_.EndStatusLine();
  return behaviour_->ExitStatus();
}

void ConsoleSession::Interrupt() {
  const auto held = handOver_->Lock();
  // A refusal's line goes to the terminal too: it must not land on the status line.
  view_.EndStatusLine();
  const bool wasStopping = behaviour_->Stopping();
  behaviour_->Interrupt();
  if (!wasStopping && behaviour_->Stopping()) {
    WriteErrorLine(errorOutput_, "stopping the running task; Ctrl+C again ends it at once");
  }
}

void ConsoleSession::Terminate(int signalNumber) {
  const auto held = handOver_->Lock();
  behaviour_->Terminate(signalNumber);
}

}  // namespace velmora
