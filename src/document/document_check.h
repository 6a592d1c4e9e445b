// The document check (velmora --check): the task document is obtained as a start obtains it
// and nothing runs. Plain lines on standard output say what would run, in a layout that
// scripts may read (docs/check-output.md): the document, its title, description and
// "canclose" reading, how many items "tasks" has and how many are tasks, each item passed over
// and why, then a block for each task (its description, the program as it would be found, the
// words it would get, its options, and a line for each thing that would keep it from running
// as written), and a closing "Result:" line. No toolkit is needed.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "base/exit_status.h"

namespace velmora {

// The switch --check is given.
bool IsCheckRun(std::span<const std::string> arguments);

// Checks the document the arguments name. `errors` gets the line a start would print when
// nothing would run.
CheckStatus RunDocumentCheck(std::span<const std::string> arguments, std::ostream& out,
                             std::ostream& errors);

// The known task member nearest to `name` (ignoring case), when it is near enough to be a
// likely typo of it; empty otherwise.
std::string_view NearestTaskMember(std::string_view name);

}  // namespace velmora
