#include "startup/program_start.h"

#include "base/command_line.h"
#include "logging/log_setup.h"
#include "system/process_environment.h"

namespace velmora {

ProgramStart::ProgramStart(int argc, const char* const* argv) {
  SetProcessArguments(argc, argv);
  IgnoreBrokenPipeSignal();
  signals_.emplace();
  SetUpLogging();
}

}  // namespace velmora
