// Whether a run shows its tasks' output as it comes (the live mode): the switch --live, or the
// document's member "live" read as a Boolean (found whatever its letter case, like every member).
// Off by default, so that the log reads as it always has.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "document/task_document.h"

namespace velmora {

inline constexpr std::string_view LiveMember = "live";
// The switch --live, as the table of the options names it.
inline constexpr std::string_view LiveOption = "live";

// `arguments` are the process's ([0] the program).
bool LiveModeAsked(std::span<const std::string> arguments, const TaskDocument& doc);

}  // namespace velmora
