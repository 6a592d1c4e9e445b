// The program's entry: answers --help and --version at once; otherwise brings the process up
// (ProgramStart), picks the window or the console, makes the application object and the
// progress window (or the console run), runs the event loop with the stop signals watched on
// it, and ends the process.
//
// Without a display the run goes to the console: when no display is named at all, and when Qt
// comes up on its fallback platform because the display could not be opened.
//
// The process ends through std::_Exit once the window, the application and the modules are
// shut down: a worker may still be running a command (the document allowed an early close),
// and nobody waits for it. It can no longer reach the window (its hand-over is closed) and it
// shares the document, but static destructors running under it would race it; _Exit skips them.
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/console_mode.h"
#include "app/console_run.h"
#include "app/display_choice.h"
#include "app/document_check.h"
#include "app/error_box.h"
#include "app/info_request.h"
#include "app/program_start.h"
#include "app/qt_messages.h"
#include "app/report_output.h"
#include "app/signal_watch.h"
#include "app/standard_streams.h"
#include "app/task_command.h"
#include "app/usage_text.h"
#include "app/uvismain_form.h"
#include "common/command_line.h"
#include "common/log_setup.h"
#include "common/version.h"
#include "exec/running_children.h"

namespace {

// How long a command asked to stop by SIGTERM may take before it is killed.
constexpr std::chrono::seconds StopGrace{5};

// SIGINT follows the window's close rules; SIGTERM and SIGHUP end the run. Terminate closes
// the hand-over and StopRunningChildren refuses new starts, so no task runs after these.
// `Run` is the window or the console run.
template <typename Run>
void AnswerSignals(velmora::SignalWatch& watch, Run& run) {
  for (const velmora::StopSignal& arrived : watch.TakeArrived()) {
    if (arrived.request == velmora::StopRequest::Interrupt) {
      run.Interrupt();
    } else {
      run.Terminate(arrived.number);
      velmora::StopRunningChildren(StopGrace);
    }
  }
}

// The stop signals answered on the event loop. A signal that came during the start-up waits
// in the pipe and is answered at the loop's first turn.
template <typename Run>
std::unique_ptr<QSocketNotifier> WatchSignals(velmora::SignalWatch& watch, Run& run) {
  if (watch.ReadyHandle() == velmora::NullHandle) {
    return nullptr;
  }
  auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(watch.ReadyHandle()),
                                                    QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated,
                   [&watch, &run] { AnswerSignals(watch, run); });
  return notifier;
}

// Needs an application object.
int RunConsole(velmora::ConsoleMode mode, velmora::SignalWatch& watch) {
  velmora::ConsoleRun run(mode, velmora::ProcessArguments(), velmora::RunTaskCommand, std::cerr);
  const std::unique_ptr<QSocketNotifier> notifier = WatchSignals(watch, run);
  run.Exec();
  return velmora::FinishRunReport(run.Behaviour(), std::cerr);
}

// No window can be opened: the run goes to the console when there is one. `outputWasOpen`:
// the program started with its standard output open (it is on the null device otherwise).
int FallBackToConsole(const std::string& reason, bool outputWasOpen, velmora::SignalWatch& watch) {
  if (!outputWasOpen) {
    std::cerr << "velmora: " << reason << "; no console to fall back on (standard output is closed)"
              << std::endl;
    return velmora::NoDisplayExitStatus;
  }
  std::cerr << "velmora: " << reason << "; running in the console" << std::endl;
  return RunConsole(velmora::ConsoleMode::Progress, watch);
}

int RunWindow(const velmora::DisplayEnvironment& environment, const velmora::DisplayChoice& choice,
              bool outputWasOpen, velmora::SignalWatch& watch) {
  // Qt keeps argc and argv for the application's lifetime.
  velmora::QtStart start =
      velmora::QtStartArguments(velmora::ProcessArguments(), environment, choice);
  std::vector<char*> qtArgv;
  for (std::string& argument : start.Arguments) {
    qtArgv.push_back(argument.data());
  }
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);

  // The name only, no display name: Qt would append a display name to every window caption.
  QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
  // Qt always scales to the screen's density; fractional factors keep the designed sizes.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication application(qtArgc, qtArgv.data());
  if (start.FellBack(QGuiApplication::platformName().toStdString())) {
    std::string cause = velmora::PlatformFailureCause();
    if (cause.empty()) {
      cause = "no Qt platform could start";
    }
    return FallBackToConsole("cannot open the window: " + cause, outputWasOpen, watch);
  }
  application.setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));

  velmora::MessageErrorBox errorBox;
  velmora::VisMainForm visMain(velmora::ProcessArguments(), velmora::RunTaskCommand, errorBox,
                               std::cerr);
  errorBox.SetParent(&visMain);
  const std::unique_ptr<QSocketNotifier> notifier = WatchSignals(watch, visMain);
  visMain.show();
  QApplication::exec();
  return velmora::FinishRunReport(visMain.Behaviour(), std::cerr);
}

int Run(int& argc, char** argv, bool outputWasOpen, velmora::SignalWatch& watch) {
  const std::vector<std::string>& arguments = velmora::ProcessArguments();
  const velmora::ConsoleRequest console = velmora::ConsoleRequestOf(arguments);
  if (!console.Warning.empty()) {
    std::cerr << "velmora: " << console.Warning << std::endl;
  }
  if (console.Mode != velmora::ConsoleMode::None) {
    const QCoreApplication application(argc, argv);
    return RunConsole(console.Mode, watch);
  }
  const velmora::DisplayEnvironment environment = velmora::ReadDisplayEnvironment();
  const velmora::DisplayChoice choice = velmora::ChooseDisplay(environment, arguments);
  if (!choice.LogLine.empty()) {
    velmora::LogToFamily(velmora::TSynLogInfo::sllInfo, choice.LogLine);
  }
  if (!choice.Available) {
    const QCoreApplication application(argc, argv);
    return FallBackToConsole("cannot open the window: " + choice.MissingReason, outputWasOpen,
                             watch);
  }
  return RunWindow(environment, choice, outputWasOpen, watch);
}

// --help and --version, before anything starts: nothing else is printed, no display needed.
bool AnswerInfoRequest(int argc, const char* const* argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  switch (velmora::InfoRequestOf(arguments)) {
    case velmora::InfoRequest::Help:
      std::cout << velmora::UsageText() << std::flush;
      return true;
    case velmora::InfoRequest::Version:
      std::cout << velmora::VersionLine(velmora::ApplicationVersion(""), VELMORA_BUILT_VERSION)
                << std::flush;
      return true;
    case velmora::InfoRequest::None:
      break;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputWasOpen = velmora::KeepStandardStreamsOpen();
  if (AnswerInfoRequest(argc, argv)) {
    return 0;
  }
  int status = 0;
  {
    velmora::ProgramStart start(argc, argv);
    velmora::RouteQtMessages();
    if (velmora::IsCheckRun(velmora::ProcessArguments())) {
      status = velmora::RunDocumentCheck(velmora::ProcessArguments(), std::cout, std::cerr);
    } else if (!velmora::PrepareRunReport(velmora::ProcessArguments(), std::cerr)) {
      status = velmora::ReportFailedExitStatus;
    } else {
      status = Run(argc, argv, outputWasOpen, start.Signals());
    }
  }
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
