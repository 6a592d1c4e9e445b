#include "run/task_output.h"

namespace velmora {
namespace {

thread_local const TaskOutput* ThreadTaskOutput = nullptr;

}  // namespace

const TaskOutput* CurrentTaskOutput() {
  return ThreadTaskOutput != nullptr && ThreadTaskOutput->OnOutput ? ThreadTaskOutput : nullptr;
}

TaskOutputScope::TaskOutputScope(const TaskOutput& output) : previous_(ThreadTaskOutput) {
  ThreadTaskOutput = &output;
}

TaskOutputScope::~TaskOutputScope() {
  ThreadTaskOutput = previous_;
}

}  // namespace velmora
