// The document check (velmora --check): the task document is obtained as a start obtains it
// and nothing runs. Plain lines on standard output say what would run: the document, its
// title, description and "canclose" reading, how many items "tasks" has and how many are
// tasks, each item passed over and why, and each task whose "description" or "command" is
// missing, empty or not a text. No toolkit is needed.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velmora {

// The exit statuses of a check.
enum CheckStatus : int {
  CheckWouldRun = 0,    // every task would run
  CheckWouldStop = 1,   // the walk would stop early, at a task entry it cannot start
  CheckNothingRuns = 2  // no usable document, as a start would end with 2: it cannot be
                        // loaded, is empty, lacks "title", "description" or "canclose" (the
                        // error box), or has no "tasks" array
};

// An argument (after the program's own) that is exactly "--check".
bool IsCheckRun(std::span<const std::string> arguments);

// Checks the document the arguments name. `errors` gets the line a start would print when
// nothing would run.
CheckStatus RunDocumentCheck(std::span<const std::string> arguments, std::ostream& out,
                             std::ostream& errors);

}  // namespace velmora
