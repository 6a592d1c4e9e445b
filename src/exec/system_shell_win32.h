// The shell that a command for the shell goes to on Windows. Windows build only.
#pragma once

#include <string>

namespace velmora {

// cmd.exe in the system folder, not found through a search that the program's own folder or
// the current one could answer first; "cmd.exe" when the system folder cannot be read.
std::wstring SystemShellPath();

}  // namespace velmora
