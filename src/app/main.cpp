// The program's entry: brings the modules, the logging, the application object and the
// progress window up in order, runs the message loop, and ends the process.
//
// The process ends through std::_Exit once the window, the application and the modules are
// shut down: a worker may still be running a command (the document allowed an early close),
// and nobody waits for it. It can no longer reach the window (its hand-over is closed) and it
// shares the document, but static destructors running under it would race it; _Exit skips them.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/error_box.h"
#include "app/qt_messages.h"
#include "app/task_command.h"
#include "app/uvismain_form.h"
#include "common/command_line.h"
#include "common/log_setup.h"
#include "common/process_environment.h"
#include "diag/module_lifetime.h"

namespace {

int RunWindow(int& argc, char** argv) {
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
  visMain.show();
  QApplication::exec();
  return visMain.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  velmora::SetProcessArguments(argc, argv);
  velmora::IgnoreBrokenPipeSignal();
  int status = 0;
  {
    const velmora::ModuleLifetime modules;
    velmora::SetUpLogging();
    velmora::RouteQtMessages();
    status = RunWindow(argc, argv);
  }
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
