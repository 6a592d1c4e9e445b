#include "document/end_choices.h"

#include "base/command_line_check.h"
#include "base/errors.h"

namespace velmora {
KeepOpen ReadKeepOpen(const DocNode& root) {
  const DocNode member = root.Member(KeepOpenMember);
  switch (member.Kind()) {
    case DocKind::Absent:
    case DocKind::Null:
      return KeepOpen::Never;
    case DocKind::Boolean:
      return *member.Boolean() ? KeepOpen::Always : KeepOpen::Never;
    case DocKind::Text:
      if (member.Text() == "failure") {
        return KeepOpen::AfterFailure;
      }
      break;
    default:
      break;
  }
  throw Exception(R"("keepopen" takes true, false or "failure")");
}

bool ReadNotify(const DocNode& root, std::span<const std::string> arguments) {
  const DocNode member = root.Member(NotifyMember);
  bool notify = false;
  switch (member.Kind()) {
    case DocKind::Absent:
    case DocKind::Null:
      break;
    case DocKind::Boolean:
      notify = *member.Boolean();
      break;
    default:
      throw Exception(R"("notify" takes true or false)");
  }
  return notify || HasSwitch(arguments, NotifyOption);
}

}  // namespace velmora
