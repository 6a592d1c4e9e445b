#include "document/demo_command.h"

namespace velmora {

std::string_view DemoCommandLine() {
  return "cmd.exe /C ipconfig /all";
}

}  // namespace velmora
