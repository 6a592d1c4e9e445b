#include "exec/command_look.h"

namespace velmora {

bool IsBlankCommandLine(std::string_view commandLine) {
  return commandLine.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace velmora
