// The run without a window (ConsoleSession) in the event loop of the Qt application object (a
// QCoreApplication, or the application that could not open a display). The close of the
// window becomes the end of the loop.
#pragma once

#include <QObject>
#include <QTimer>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_mode.h"
#include "console/console_session.h"
#include "console/console_view.h"
#include "run/uvismain.h"

namespace velmora {

// A QObject only as the context that posted operations and ticks run in.
class ConsoleRun : public QObject {
 public:
  // Runs FormCreate. An application object must exist; `errorOutput` must outlive the run.
  ConsoleRun(ConsoleMode mode, std::vector<std::string> arguments, CommandRunner runner,
             std::ostream& errorOutput, CommandStopper stopper = {});
  ~ConsoleRun() override;
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  // Shows the run (FormShow), runs the event loop until it ends, and gives the exit status.
  int Exec();

  const TVisMain& Behaviour() const { return session_.Behaviour(); }

  // The process's stop signals, answered as TVisMain says.
  void Interrupt() { session_.Interrupt(); }
  void Terminate(int signalNumber) { session_.Terminate(signalNumber); }

 private:
  // Posts from any thread; the ticker is started and stopped on the loop's thread.
  class Loop : public IConsoleLoop {
   public:
    explicit Loop(QObject& context) : context_(context) {}
    void Post(std::function<void()> operation) override;
    void Quit() override;
    void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) override;
    void StopTicker() override;

   private:
    QObject& context_;
    QTimer ticker_;
    QMetaObject::Connection tick_;
  };

  Loop loop_;
  ConsoleSession session_;
};

}  // namespace velmora
