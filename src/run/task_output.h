// Where a task's output goes as it comes: the worker hands it to its CommandRunner with each
// task (TaskCommand::Output), and a runner that can hand output on as it comes
// (RunTaskCommand, run/task_command.h) does so.
#pragma once

#include <cstddef>
#include <limits>

#include "exec/output_stream.h"

namespace velmora {

struct TaskOutput {
  OutputCallback OnOutput;
  // How much of each stream the runner need hold: the sink takes care of the rest.
  std::size_t KeptBytes = std::numeric_limits<std::size_t>::max();
};

}  // namespace velmora
