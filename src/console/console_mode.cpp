#include "console/console_mode.h"

#include <algorithm>

#include "base/command_line.h"

namespace velmora {

ConsoleRequest ConsoleRequestOf(std::span<const std::string> arguments) {
  ConsoleRequest request;
  const std::string value = ReadCommandLineOption(arguments, "console", "", "");
  if (value == "log") {
    request.Mode = ConsoleMode::Log;
    return request;
  }
  const bool exact = arguments.size() > 1 && std::find(arguments.begin() + 1, arguments.end(),
                                                       "--console") != arguments.end();
  if (!value.empty()) {
    request.Mode = ConsoleMode::Progress;
    request.Warning = "unknown console mode \"" + value + "\" (known: --console, --console=log); " +
                      "running as --console";
  } else if (exact) {
    request.Mode = ConsoleMode::Progress;
  }
  return request;
}

}  // namespace velmora
