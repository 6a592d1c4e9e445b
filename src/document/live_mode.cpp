#include "document/live_mode.h"

#include <algorithm>

namespace velmora {

bool LiveModeAsked(std::span<const std::string> arguments, const TaskDocument& doc) {
  if (arguments.size() > 1 &&
      std::find(arguments.begin() + 1, arguments.end(), LiveOption) != arguments.end()) {
    return true;
  }
  // Looked for first: a strict read of an absent member would raise.
  const DocNode root = doc.Root();
  return root.Member(LiveMember).Kind() != DocKind::Absent && root.ReadBoolean(LiveMember);
}

}  // namespace velmora
