// Used only while the build has no command execution library.
#include "app/task_command.h"
#include "common/errors.h"

namespace velmora {

std::string RunTaskCommand(const std::string& /*commandLine*/) {
  throw Exception("command execution is not part of this build");
}

}  // namespace velmora
