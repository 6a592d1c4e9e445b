#include "console_program/console_program.h"
#include "streams/child_console_win32.h"

namespace velmora {

// A console run that wants the parent's console has attached to it by now, and no command has
// started yet.
void PrepareConsoleRunChildren() {
  MakeSharedChildConsole();
}

}  // namespace velmora
