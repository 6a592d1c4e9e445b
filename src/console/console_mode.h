// Whether the run goes to the console instead of a window, as the command line asks:
// an argument that is exactly --console prints a line per task, and the option console with
// the value "log" (--console=log, /console=log) prints every line of the log area.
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
  // A line for standard error when the option's value is not understood; empty otherwise.
  std::string Warning;
};

// `arguments` are the process's ([0] the program). An unknown value (--console=LOG, say)
// runs as --console and says so; an empty one (--console=) counts as absent, as an empty
// option value does everywhere.
ConsoleRequest ConsoleRequestOf(std::span<const std::string> arguments);

}  // namespace velmora
