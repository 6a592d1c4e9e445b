// The run's two ends in the program's entry: before anything runs, the report's file is tried;
// once the run has ended, its report is written and the program's exit status decided. Every
// run, the console's and both windows', ends through DecideExitStatus.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "base/exit_status.h"
#include "run/run_controller.h"

namespace velmora {

// True when the arguments ask for no report or its file can be written there (a temporary
// file is made and removed); otherwise one line on `errors` naming the file and the reason,
// and false.
bool PrepareRunReport(std::span<const std::string> arguments, std::ostream& errors);

// The program's exit status once `controller`'s run has ended: the run's own
// (RunController::ExitStatus), after its report is written when it keeps one; or
// ReportFailedExitStatus, after one line on `errors`, when that report cannot be written.
int DecideExitStatus(const RunController& controller, std::ostream& errors);

}  // namespace velmora
