// The program's entry: brings the process up (ProgramStart), checks that a window can be
// shown, makes the application object and the progress window, runs the message loop with the
// stop signals watched on it, and ends the process.
//
// The process ends through std::_Exit once the window, the application and the modules are
// shut down: a worker may still be running a command (the document allowed an early close),
// and nobody waits for it. It can no longer reach the window (its hand-over is closed) and it
// shares the document, but static destructors running under it would race it; _Exit skips them.
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/document_check.h"
#include "app/error_box.h"
#include "app/program_start.h"
#include "app/qt_messages.h"
#include "app/report_output.h"
#include "app/signal_watch.h"
#include "app/task_command.h"
#include "app/uvismain_form.h"
#include "common/command_line.h"
#include "exec/running_children.h"

namespace {

// How long a command asked to stop by SIGTERM may take before it is killed.
constexpr std::chrono::seconds StopGrace{5};

// SIGINT follows the window's close rules; SIGTERM and SIGHUP end the run. Terminate closes
// the hand-over and StopRunningChildren refuses new starts, so no task runs after these.
void AnswerSignals(velmora::SignalWatch& watch, velmora::VisMainForm& visMain) {
  for (const velmora::StopSignal& arrived : watch.TakeArrived()) {
    if (arrived.request == velmora::StopRequest::Interrupt) {
      visMain.Interrupt();
    } else {
      visMain.Terminate(arrived.number);
      velmora::StopRunningChildren(StopGrace);
    }
  }
}

int RunWindow(int& argc, char** argv, velmora::SignalWatch& watch) {
  // The name only, no display name: Qt would append a display name to every window caption.
  QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
  // Qt always scales to the screen's density; fractional factors keep the designed sizes.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication application(argc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));

  velmora::MessageErrorBox errorBox;
  velmora::VisMainForm visMain(velmora::ProcessArguments(), velmora::RunTaskCommand, errorBox,
                               std::cerr);
  errorBox.SetParent(&visMain);
  // A signal that came during the start-up waits in the pipe and is answered at the loop's
  // first turn.
  std::optional<QSocketNotifier> notifier;
  if (watch.ReadyHandle() != velmora::NullHandle) {
    notifier.emplace(static_cast<qintptr>(watch.ReadyHandle()), QSocketNotifier::Read);
    QObject::connect(&*notifier, &QSocketNotifier::activated,
                     [&watch, &visMain] { AnswerSignals(watch, visMain); });
  }
  visMain.show();
  QApplication::exec();
  return velmora::FinishRunReport(visMain.Behaviour(), std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  {
    velmora::ProgramStart start(argc, argv);
    velmora::RouteQtMessages();
    if (velmora::IsCheckRun(velmora::ProcessArguments())) {
      status = velmora::RunDocumentCheck(velmora::ProcessArguments(), std::cout, std::cerr);
    } else if (!velmora::PrepareRunReport(velmora::ProcessArguments(), std::cerr)) {
      status = velmora::ReportFailedExitStatus;
    } else if (const std::string reason =
                   velmora::MissingDisplayReason(velmora::ProcessArguments());
               !reason.empty()) {
      std::cerr << "velmora: " << reason << std::endl;
      status = velmora::NoDisplayExitStatus;
    } else {
      status = RunWindow(argc, argv, start.Signals());
    }
  }
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
