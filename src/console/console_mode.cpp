#include "console/console_mode.h"

#include "base/command_line.h"
#include "base/command_line_check.h"

namespace velmora {

ConsoleRequest ConsoleRequestOf(std::span<const std::string> arguments) {
  ConsoleRequest request;
  if (ReadCommandLineOption(arguments, "console", "", "") == "log") {
    request.Mode = ConsoleMode::Log;
  } else if (HasSwitch(arguments, "console")) {
    request.Mode = ConsoleMode::Progress;
  }
  return request;
}

}  // namespace velmora
