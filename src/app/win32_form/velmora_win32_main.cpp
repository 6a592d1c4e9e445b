// The Windows program's entry: a GUI-subsystem program with a Unicode entry. It brings the
// process up (ProgramStart, with the arguments as the run-time library split the command line,
// in UTF-8), makes the common controls and the progress window, runs the message loop with the
// console's control events watched on it, and ends the process with the run's exit status.
//
// Standard error is the handle the program was started with when there is one (a redirected
// handle, or the console the log set-up opens); otherwise its lines go nowhere, as a windowed
// program's do. The process ends through std::_Exit for the reason main.cpp gives: a worker
// may still be running a command, and static destructors must not run under it.
#include <commctrl.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/document_check.h"
#include "app/program_start.h"
#include "app/report_output.h"
#include "app/signal_watch.h"
#include "app/task_command.h"
#include "app/win32_form/task_dialog_error_box.h"
#include "app/win32_form/vismain_window.h"
#include "common/command_line.h"
#include "common/wide_text.h"
#include "exec/running_children.h"

namespace {

// How long a command asked to stop by Ctrl+Break or the console's end may take before it is
// killed.
constexpr std::chrono::seconds StopGrace{5};

void AnswerSignals(velmora::SignalWatch& watch, velmora::VisMainWindow& visMain) {
  for (const velmora::StopSignal& arrived : watch.TakeArrived()) {
    if (arrived.request == velmora::StopRequest::Interrupt) {
      visMain.Interrupt();
    } else {
      visMain.Terminate(arrived.number);
      velmora::StopRunningChildren(StopGrace);
    }
  }
}

int RunWindow(velmora::SignalWatch& watch) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  velmora::TaskDialogErrorBox errorBox;
  velmora::VisMainWindow visMain(velmora::ProcessArguments(), velmora::RunTaskCommand, errorBox,
                                 std::cerr);
  errorBox.SetOwner(visMain.Window());
  visMain.WatchSignals(watch, [&watch, &visMain] { AnswerSignals(watch, visMain); });
  visMain.Show();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return velmora::FinishRunReport(visMain.Behaviour(), std::cerr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  std::vector<std::string> arguments;
  for (int i = 0; i < __argc; ++i) {
    arguments.push_back(velmora::Utf8FromWide(__wargv[i]));
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  int status = 0;
  {
    velmora::ProgramStart start(static_cast<int>(arguments.size()), argv.data());
    if (velmora::IsCheckRun(velmora::ProcessArguments())) {
      status = velmora::RunDocumentCheck(velmora::ProcessArguments(), std::cout, std::cerr);
    } else if (!velmora::PrepareRunReport(velmora::ProcessArguments(), std::cerr)) {
      status = velmora::ReportFailedExitStatus;
    } else {
      status = RunWindow(start.Signals());
    }
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
