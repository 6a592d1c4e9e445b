// The progress bar's tooltip while a task runs, the same in every window.
#pragma once

#include <optional>
#include <string>

#include "run/locked_run.h"
#include "run/run_estimate.h"
#include "ui/queued_view.h"

namespace velmora {

// How often the window renews the tooltip while a task runs.
inline constexpr int ProgressTipPeriodMs = 1000;

// "Task N of M, elapsed m:ss, about m:ss left" for task `step` of `maximum`; before there is
// an estimate (the first task of a run without an earlier report) "Task N of M, elapsed m:ss,
// time left not known yet". The time left is rounded up, the elapsed time down.
std::string ProgressTipText(int step, int maximum, const RunTimes& times);

// The text for a window's tick, at the task and range `view` keeps, or nothing to change: no
// task has started, or a worker's event runs (a demonstration's pause after a task), which the
// tick leaves to the next one rather than hold the window up; nothing, too, while `run` is
// null (not made yet). The controller and `view`, which the worker's events change, are read
// under the run's lock; between tasks and after the last the controller keeps the last task's
// times.
std::optional<std::string> ProgressTipAtTick(const LockedRun* run, const QueuedView& view);

}  // namespace velmora
