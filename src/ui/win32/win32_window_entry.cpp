// The Win32 window implementation's runs: the common controls, the progress window and its
// message loop, or the console run in its wait loop (console/console_loop.h), which
// makes no window, with the console's control events answered on either.
//
// Standard error is the handle the program was started with when there is one (a redirected
// handle, the console the log set-up opens, or the one a console run attaches to); otherwise
// its lines go nowhere, as a windowed program's do.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "base/command_line.h"
#include "base/exit_status.h"
#include "console/console_loop.h"
#include "run/report_output.h"
#include "run/task_command.h"
#include "startup/signal_answer.h"
#include "system/child_console_win32.h"
#include "ui/console_program.h"
#include "ui/win32/task_dialog_error_box.h"
#include "ui/win32/vismain_window.h"
#include "ui/window_entry.h"

namespace velmora {
namespace {

// Gets and dispatches the thread's messages until WM_QUIT.
void RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int RunConsoleProgram(ProgramStart& start, ConsoleMode mode) {
  const std::unique_ptr<ConsoleLoop> loop = MakeConsoleLoop();
  if (!loop) {
    return FailedExitStatus;
  }
  // The console the run's children share: the program's own console is settled (a console run
  // that wants one has attached to it by now) and no command has started yet.
  MakeSharedChildConsole();
  return RunConsoleSession(*loop, start, mode);
}

int RunWindowProgram(ProgramStart& start, const WindowFallBack& fallBack) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  TaskDialogErrorBox errorBox;
  std::unique_ptr<VisMainWindow> visMain;
  try {
    visMain = std::make_unique<VisMainWindow>(ProcessArguments(), RunTaskCommand, errorBox,
                                              std::cerr, std::nullopt, StopTaskCommands);
  } catch (const std::exception& error) {
    return fallBack(std::string("cannot open the window: ") + error.what());
  }
  errorBox.SetOwner(visMain->Window());
  SignalWatch& watch = start.Signals();
  VisMainWindow& window = *visMain;
  visMain->WatchSignals(watch, [&watch, &window] { AnswerSignals(watch, window); });
  // Here, not before the window: a window that cannot be opened falls back to the console run,
  // which may attach to the parent's console first.
  MakeSharedChildConsole();
  visMain->Show();
  RunMessageLoop();
  return FinishRunReport(visMain->Behaviour(), std::cerr);
}

}  // namespace velmora
