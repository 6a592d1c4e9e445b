// The program's run on one window implementation, chosen at configure time (VELMORA_WINDOW):
// src/ui/qt/qt_window_entry.cpp or src/ui/win32/win32_window_entry.cpp. The entry
// (main.cpp) decides what runs; these bring up the implementation's application object and
// message loop, answer the stop signals on it, write the run report and give the exit status.
#pragma once

#include <functional>
#include <string>

#include "startup/program_start.h"

namespace velmora {

// What the window run does when no window can be opened here: it gets the reason
// ("cannot open the window: ..."), and its result is the run's exit status. It is called while
// the implementation's application object still exists, so it may call RunConsoleProgram
// (console_program/console_program.h).
using WindowFallBack = std::function<int(const std::string& reason)>;

// The run in the progress window. Whether a window can be opened (a display, a platform that
// starts) is this implementation's to find out; when none can, the result is `fallBack`'s.
int RunWindowProgram(ProgramStart& start, const WindowFallBack& fallBack);

}  // namespace velmora
