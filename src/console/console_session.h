// The run without a window, apart from its event loop: TVisMain over a ConsoleView, with the
// loop's own wake-up. Each window implementation drives one in its message loop
// (ui/qt/console_run.h, ui/win32/console_loop.h).
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_mode.h"
#include "console/console_view.h"
#include "run/uvismain.h"
#include "system/output_sink.h"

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
  // Runs FormCreate. `wakeMainThread` may be called from any thread and must make `loop`'s
  // thread call RunHandOver(). `loop` and `errorOutput` must outlive the session.
  ConsoleSession(ConsoleMode mode, std::vector<std::string> arguments, CommandRunner runner,
                 std::ostream& errorOutput, IConsoleLoop& loop,
                 std::function<void()> wakeMainThread, ConsoleOutput output,
                 CommandStopper stopper = {});
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // FormShow: the run begins once the loop turns.
  void Show() { behaviour_->Show(); }
  void RunHandOver() { behaviour_->RunHandOver(); }
  // Once the loop has ended: ends a status line left open and gives the exit status.
  int Finish();

  const TVisMain& Behaviour() const { return *behaviour_; }

  // The process's stop signals, answered as TVisMain says; an interrupt that begins to stop
  // the running task says so in one line on the error output.
  void Interrupt();
  void Terminate(int signalNumber) { behaviour_->Terminate(signalNumber); }

 private:
  std::ostream& errorOutput_;
  ConsoleView view_;
  ConsoleErrorBox errorBox_;
  std::unique_ptr<TVisMain> behaviour_;
};

}  // namespace velmora
