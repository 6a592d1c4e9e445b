// Whether the run goes to the console instead of a window, as the command line asks:
// the switch --console prints a line per task, and the option console with the value "log"
// (--console=log; on Windows also /console=log) prints every line of the log area. Any
// other value is refused by the command line's check before this is read.
#pragma once

#include <span>
#include <string>

namespace velmora {

enum class ConsoleMode {
  None,      // the window
  Progress,  // "[N/M] description" per task and the failures' "EXCEPTION : " lines
  Log,       // every line the log area would show
};

struct ConsoleRequest {
  ConsoleMode Mode = ConsoleMode::None;
};

// `arguments` are the process's ([0] the program).
ConsoleRequest ConsoleRequestOf(std::span<const std::string> arguments);

}  // namespace velmora
