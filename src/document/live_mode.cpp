#include "document/live_mode.h"

#include "base/command_line_check.h"

namespace velmora {

bool LiveModeAsked(std::span<const std::string> arguments, const TaskDocument& doc) {
  if (HasSwitch(arguments, LiveOption)) {
    return true;
  }
  // Looked for first: a strict read of an absent member would raise.
  const DocNode root = doc.Root();
  return root.Member(LiveMember).Kind() != DocKind::Absent && root.ReadBoolean(LiveMember);
}

}  // namespace velmora
