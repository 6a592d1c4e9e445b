// What the document (and the command line) ask of the run's end, beyond the run itself: whether
// the window stays open after it ("keepopen") and whether the desktop is told ("notify",
// --notify). Both are optional members: absent or null, the run ends as it always has.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/task_document.h"

namespace velmora {

inline constexpr std::string_view KeepOpenMember = "keepopen";
inline constexpr std::string_view NotifyMember = "notify";
// The switch --notify, as the table of the options names it.
inline constexpr std::string_view NotifyOption = "notify";

enum class KeepOpen : std::uint8_t {
  Never,         // absent, null or false: the window closes itself as it always has
  AfterFailure,  // "failure": open after a run in which a task failed or that an error ended
  Always,        // true
};

// The document's "keepopen". Raises Exception, with a message that names the member and what it
// takes, for a value of any other kind or text.
KeepOpen ReadKeepOpen(const DocNode& root);

// The document's "notify" (true or false) or the switch --notify among arguments[1..]. Raises
// Exception for a "notify" that is neither a Boolean nor null.
bool ReadNotify(const DocNode& root, std::span<const std::string> arguments);

}  // namespace velmora
