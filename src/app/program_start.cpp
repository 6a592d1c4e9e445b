#include "app/program_start.h"

#include "common/command_line.h"
#include "common/log_setup.h"
#include "common/process_environment.h"

namespace velmora {

ProgramStart::ProgramStart(int argc, const char* const* argv) {
  SetProcessArguments(argc, argv);
  IgnoreBrokenPipeSignal();
  signals_.emplace();
  modules_.emplace();
  SetUpLogging();
}

}  // namespace velmora
