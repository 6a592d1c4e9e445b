#include "ui/qt/console_run.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <utility>

namespace velmora {

void ConsoleRun::Loop::Post(std::function<void()> operation) {
  posted_.Post(std::move(operation),
               [this] { QMetaObject::invokeMethod(&run_, "RunPosted", Qt::QueuedConnection); });
}

void ConsoleRun::Loop::StartTicker(std::chrono::milliseconds period, std::function<void()> tick) {
  StopTicker();
  tick_ = QObject::connect(&ticker_, &QTimer::timeout, &run_, std::move(tick));
  ticker_.start(period);
}

void ConsoleRun::Loop::StopTicker() {
  ticker_.stop();
  QObject::disconnect(tick_);
}

void ConsoleRun::Loop::Quit() {
  QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

ConsoleRun::ConsoleRun(ConsoleMode mode, std::vector<std::string> arguments, CommandRunner runner,
                       std::ostream& errorOutput, CommandStopper stopper)
    : loop_(*this),
      session_(mode, std::move(arguments), std::move(runner), errorOutput, loop_,
               StandardConsoleOutput(), std::move(stopper)) {}

ConsoleRun::~ConsoleRun() = default;

int ConsoleRun::Exec() {
  session_.Show();
  QCoreApplication::exec();
  return session_.Finish();
}

}  // namespace velmora
