// The run without a window (ConsoleSession) in the event loop of the Qt application object (a
// QCoreApplication, or the application that could not open a display). The close of the
// window becomes the end of the loop.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_mode.h"
#include "console/console_session.h"
#include "console/console_view.h"
#include "console/posted_operations.h"
#include "run/uvismain.h"

namespace velmora {

class ConsoleRun : public QObject {
  Q_OBJECT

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

 private slots:
  void RunPosted() { loop_.RunPosted(); }

 private:
  // Posts from any thread: only a call by name of RunPosted goes through Qt's event queue,
  // since Qt's locks, which would carry a functor, are out of the thread sanitizer's sight.
  // The ticker is started and stopped on the loop's thread.
  class Loop : public IConsoleLoop {
   public:
    explicit Loop(ConsoleRun& run) : run_(run) {}
    void Post(std::function<void()> operation) override;
    void Quit() override;
    void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) override;
    void StopTicker() override;
    void RunPosted() { posted_.RunAll(); }

   private:
    ConsoleRun& run_;
    PostedOperations posted_;
    QTimer ticker_;
    QMetaObject::Connection tick_;
  };

  Loop loop_;
  ConsoleSession session_;
};

}  // namespace velmora
