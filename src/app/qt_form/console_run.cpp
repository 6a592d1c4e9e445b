#include "app/qt_form/console_run.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <utility>

#include "app/standard_streams.h"
#include "diag/console.h"

namespace velmora {

void ConsoleRun::Loop::Post(std::function<void()> operation) {
  QTimer::singleShot(0, &context_, std::move(operation));
}

void ConsoleRun::Loop::Quit() {
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

ConsoleRun::ConsoleRun(ConsoleMode mode, std::vector<std::string> arguments, CommandRunner runner,
                       std::ostream& errorOutput)
    : loop_(*this),
      view_(mode, StandardOutputSink(), StandardOutputIsTerminal(), ConsoleWidth(), loop_) {
  view_.SetCloseQuery([this] { return behaviour_->FormCloseQuery(); });
  // A call by name, as the window's: the event is made inside Qt, and the operation itself
  // travels under the hand-over's own lock.
  const auto wake = [this] {
    QMetaObject::invokeMethod(this, "RunHandOver", Qt::QueuedConnection);
  };
  behaviour_ = std::make_unique<TVisMain>(VisMainParts{.View = &view_,
                                                       .ErrorBox = &errorBox_,
                                                       .WakeMainThread = wake,
                                                       .Runner = std::move(runner),
                                                       .Arguments = std::move(arguments),
                                                       .ErrorOutput = &errorOutput});
  behaviour_->FormCreate();
}

ConsoleRun::~ConsoleRun() = default;

void ConsoleRun::RunHandOver() {
  behaviour_->RunHandOver();
}

int ConsoleRun::Exec() {
  behaviour_->Show();
  QCoreApplication::exec();
  view_.EndStatusLine();
  return behaviour_->ExitStatus();
}

void ConsoleRun::Interrupt() {
  // A refusal's line goes to the terminal too: it must not land on the status line.
  view_.EndStatusLine();
  behaviour_->Interrupt();
}

void ConsoleRun::Terminate(int signalNumber) {
  behaviour_->Terminate(signalNumber);
}

}  // namespace velmora
