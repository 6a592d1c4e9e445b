// The Win32 window implementation's run: the common controls, the progress window and its
// message loop, with the console's control events answered there.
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
#include "run/run_end.h"
#include "run/task_command.h"
#include "startup/signal_answer.h"
#include "streams/child_console_win32.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/task_dialog_error_box.h"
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

int RunWindowProgram(ProgramStart& start, const WindowFallBack& fallBack) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  TaskDialogErrorBox errorBox;
  std::unique_ptr<ProgressWindow> progressWindow;
  try {
    progressWindow = std::make_unique<ProgressWindow>(ProcessArguments(), RunTaskCommand, errorBox,
                                                      std::cerr, std::nullopt, StopTaskCommands);
  } catch (const std::exception& error) {
    return fallBack(std::string("cannot open the window: ") + error.what());
  }
  errorBox.SetOwner(progressWindow->Window());
  SignalWatch& watch = start.Signals();
  ProgressWindow& window = *progressWindow;
  progressWindow->WatchSignals(watch, [&watch, &window] { AnswerSignals(watch, window); });
  watch.Watched();
  // Here, not before the window: a window that cannot be opened falls back to the console run,
  // which may attach to the parent's console first.
  MakeSharedChildConsole();
  progressWindow->Show();
  RunMessageLoop();
  return DecideExitStatus(progressWindow->Controller(), std::cerr);
}

}  // namespace velmora
