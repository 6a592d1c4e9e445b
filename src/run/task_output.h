// Where the output of the task the calling thread runs goes as it comes. The worker sets it
// around each run of its CommandRunner (whose signature stays a plain command line), and a
// runner that can hand output on as it comes (RunTaskCommand, run/task_command.h) reads it.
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

// The calling thread's, or null outside a TaskOutputScope and where its sink is empty.
const TaskOutput* CurrentTaskOutput();

// Makes `output` the calling thread's for its lifetime; `output` must outlive it.
class TaskOutputScope {
 public:
  explicit TaskOutputScope(const TaskOutput& output);
  ~TaskOutputScope();
  TaskOutputScope(const TaskOutputScope&) = delete;
  TaskOutputScope& operator=(const TaskOutputScope&) = delete;

 private:
  const TaskOutput* previous_;
};

}  // namespace velmora
