// The run report's two moments in the program's entry: its file is tried before anything
// runs, and the report of the behaviour's run is written once the run has ended.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "base/exit_status.h"
#include "run/uvismain.h"

namespace velmora {

// True when the arguments ask for no report or its file can be written there (a temporary
// file is made and removed); otherwise one line on `errors` naming the file and the reason,
// and false.
bool PrepareRunReport(std::span<const std::string> arguments, std::ostream& errors);

// Writes the report of `visMain`'s run when it keeps one. Returns the exit status to end
// with: the run's, or ReportFailedExitStatus, after one line on `errors`, when the report
// cannot be written.
int FinishRunReport(const TVisMain& visMain, std::ostream& errors);

}  // namespace velmora
