#include "ui/qt/console_run.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <utility>

namespace velmora {

void ConsoleRun::Loop::Post(std::function<void()> operation) {
  QTimer::singleShot(0, &context_, std::move(operation));
}

void ConsoleRun::Loop::StartTicker(std::chrono::milliseconds period, std::function<void()> tick) {
  StopTicker();
  tick_ = QObject::connect(&ticker_, &QTimer::timeout, &context_, std::move(tick));
  ticker_.start(period);
}

void ConsoleRun::Loop::StopTicker() {
  ticker_.stop();
  QObject::disconnect(tick_);
}

void ConsoleRun::Loop::Quit() {
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

// The wake-up is a call by name, as the window's: the event is made inside Qt, and the
// operation itself travels under the hand-over's own lock.
ConsoleRun::ConsoleRun(ConsoleMode mode, std::vector<std::string> arguments, CommandRunner runner,
                       std::ostream& errorOutput, CommandStopper stopper)
    : loop_(*this),
      session_(
          mode, std::move(arguments), std::move(runner), errorOutput, loop_,
          [this] { QMetaObject::invokeMethod(this, "RunHandOver", Qt::QueuedConnection); },
          StandardConsoleOutput(), std::move(stopper)) {}

ConsoleRun::~ConsoleRun() = default;

void ConsoleRun::RunHandOver() {
  session_.RunHandOver();
}

int ConsoleRun::Exec() {
  session_.Show();
  QCoreApplication::exec();
  return session_.Finish();
}

}  // namespace velmora
