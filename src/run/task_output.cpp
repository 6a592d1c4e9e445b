#include "run/task_output.h"

namespace velmora {
namespace {

thread_local const OutputCallback* ThreadTaskOutput = nullptr;

}  // namespace

const OutputCallback* CurrentTaskOutput() {
  return ThreadTaskOutput != nullptr && *ThreadTaskOutput ? ThreadTaskOutput : nullptr;
}

TaskOutputScope::TaskOutputScope(const OutputCallback& sink) : previous_(ThreadTaskOutput) {
  ThreadTaskOutput = &sink;
}

TaskOutputScope::~TaskOutputScope() {
  ThreadTaskOutput = previous_;
}

}  // namespace velmora
