// The run without a window, the same on every platform: the console loop
// (console/console_loop.h), the session on it, the stop signals' answers, the show, the loop
// until its end, the finish, the run report and the exit status.
#pragma once

#include "console/console_mode.h"
#include "startup/program_start.h"

namespace velmora {

// The run without a window (`mode` is not None). Returns the program's exit status; a loop
// that cannot be made fails the run after one line on standard error. A window run that
// cannot open its window falls back to it.
int RunConsoleProgram(ProgramStart& start, ConsoleMode mode);

// Each platform's: what the run's children need before the first command starts, once the
// program's own console is settled (on Windows the pseudo console they share; nothing on
// POSIX).
void PrepareConsoleRunChildren();

}  // namespace velmora
