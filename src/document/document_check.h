// The document check (velmora --check): the task document is obtained as a start obtains it
// and nothing runs. Plain lines on standard output say what would run: the document, its
// title, description and "canclose" reading, how many items "tasks" has and how many are
// tasks, each item passed over and why, and each task whose "description" or "command" is
// missing, empty or not a text. No toolkit is needed.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "base/exit_status.h"

namespace velmora {

// An argument (after the program's own) that is exactly "--check".
bool IsCheckRun(std::span<const std::string> arguments);

// Checks the document the arguments name. `errors` gets the line a start would print when
// nothing would run.
CheckStatus RunDocumentCheck(std::span<const std::string> arguments, std::ostream& out,
                             std::ostream& errors);

}  // namespace velmora
