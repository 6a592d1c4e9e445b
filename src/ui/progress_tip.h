// The progress bar's tooltip while a task runs, the same in every window.
#pragma once

#include <string>

#include "run/run_estimate.h"

namespace velmora {

// How often the window renews the tooltip while a task runs.
inline constexpr int ProgressTipPeriodMs = 1000;

// "Task N of M, elapsed m:ss, about m:ss left" for task `step` of `maximum`; before there is
// an estimate (the first task of a run without an earlier report) "Task N of M, elapsed m:ss,
// time left not known yet". The time left is rounded up, the elapsed time down.
std::string ProgressTipText(int step, int maximum, const RunTimes& times);

}  // namespace velmora
