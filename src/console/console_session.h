// The run without a window, apart from its event loop: RunController over a ConsoleView,
// driven by the console loop (console/console_loop.h).
//
// There are no controls here that belong to the loop's thread, so the worker's events run on
// the worker itself (a LockedRun, run/locked_run.h), under a lock that the session also takes
// around all that the loop's thread runs here: its own calls, the view's posted operations and
// ticks.
// They still run one at a time, but the worker never waits for the loop to wake up, which is
// most of what a hand-over to another thread costs.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_mode.h"
#include "console/console_view.h"
#include "run/locked_hand_over.h"
#include "run/locked_run.h"
#include "run/run_controller.h"
#include "streams/output_sink.h"

namespace velmora {

// Where the view writes and whether a status line can be rewritten there.
struct ConsoleOutput {
  std::shared_ptr<OutputSink> Sink;
  bool Terminal = false;
  int Width = 80;
};

// Standard output, a terminal when it is one, as wide as that terminal.
ConsoleOutput StandardConsoleOutput();

class ConsoleSession {
 public:
  // Runs FormCreate. The session is used on `loop`'s thread; `loop` and `errorOutput` must
  // outlive it.
  ConsoleSession(ConsoleMode mode, std::vector<std::string> arguments, CommandRunner runner,
                 std::ostream& errorOutput, IConsoleLoop& loop, ConsoleOutput output,
                 CommandStopper stopper = {});
  ~ConsoleSession() = default;
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // FormShow: the run begins at once, on the worker.
  void Show();
  // Once the loop has ended: no event of the worker's runs any more, a status line left open
  // is ended, and the result is the exit status.
  int Finish();

  // Read after Finish, when nothing else uses them.
  const RunController& Controller() const { return run_->Controller(); }
  const ConsoleView& View() const { return view_; }
  // What the desktop is to be told of the run's end, read after Finish: the end of a run that
  // went through its walk or an error ended, when the document or the command line asked
  // for a notification; nothing after an early end (Ctrl+C, a signal) or unless asked.
  std::optional<RunEnd> EndToNotify() const;

  // The process's stop signals, answered as RunController says; an interrupt that begins to stop
  // the running task says so in one line on the error output.
  void Interrupt();
  void Terminate(int signalNumber);
  // A task has the terminal (true) or has given it back: the status line pauses meanwhile.
  // From the thread that runs the command.
  void TerminalLent(bool lent);

 private:
  // The loop as the view sees it: what runs on the loop's thread holds the session's lock, and
  // a ticker started from the worker starts on the loop's thread.
  class SerialLoop final : public IConsoleLoop {
   public:
    SerialLoop(IConsoleLoop& loop, LockedHandOver& handOver) : loop_(loop), handOver_(handOver) {}
    void Post(std::function<void()> operation) override;
    void Quit() override { loop_.Quit(); }
    void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) override;
    // On the loop's thread.
    void StopTicker() override;

   private:
    IConsoleLoop& loop_;
    LockedHandOver& handOver_;
    // Tells a ticker's start still on its way that a later start or stop came after it.
    std::atomic<unsigned> tickers_{0};
  };

  std::ostream& errorOutput_;
  std::shared_ptr<LockedHandOver> handOver_ = std::make_shared<LockedHandOver>();
  SerialLoop loop_;
  ConsoleView view_;
  ConsoleErrorBox errorBox_;
  // Last, so that it goes first: the controller refers to the view and the error box.
  std::optional<LockedRun> run_;
};

}  // namespace velmora
