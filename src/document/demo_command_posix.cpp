#include "document/demo_command.h"

namespace velmora {

// Commands start without a shell, so the shell is named. `ip` is absent from some minimal
// systems and may be refused in sandboxes; the kernel's interface table is always there.
std::string_view DemoCommandLine() {
  return "sh -c \"ip address show 2>/dev/null || cat /proc/net/dev\"";
}

}  // namespace velmora
