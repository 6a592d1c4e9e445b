// The stop signals' answers, the same for every message loop that watches them.
#pragma once

#include "exec/running_children.h"
#include "startup/signal_watch.h"

namespace velmora {

// SIGINT follows the window's close rules; SIGTERM and SIGHUP end the run. Terminate closes
// the hand-over and StopRunningChildren refuses new starts, so no task runs after these.
// `Run` is the window or the console run: anything with Interrupt() and Terminate(int).
template <typename Run>
void AnswerSignals(SignalWatch& watch, Run& run) {
  for (const StopSignal& arrived : watch.TakeArrived()) {
    if (arrived.Request == StopRequest::Interrupt) {
      run.Interrupt();
    } else {
      run.Terminate(arrived.Number);
      StopRunningChildren(StopGrace);
    }
  }
}

}  // namespace velmora
