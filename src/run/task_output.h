// Where the output of the task the calling thread runs goes as it comes. The worker sets it
// around each run of its CommandRunner (whose signature stays a plain command line), and a
// runner that can hand output on as it comes (RunTaskCommand, run/task_command.h) reads it.
#pragma once

#include "exec/output_stream.h"

namespace velmora {

// The calling thread's sink, or null outside a TaskOutputScope and where its sink is empty.
const OutputCallback* CurrentTaskOutput();

// Makes `sink` the calling thread's for its lifetime; `sink` must outlive it.
class TaskOutputScope {
 public:
  explicit TaskOutputScope(const OutputCallback& sink);
  ~TaskOutputScope();
  TaskOutputScope(const TaskOutputScope&) = delete;
  TaskOutputScope& operator=(const TaskOutputScope&) = delete;

 private:
  const OutputCallback* previous_;
};

}  // namespace velmora
