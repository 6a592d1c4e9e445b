#include "console/desktop_notification.h"

namespace velmora {

void SendDesktopNotice(const std::string& /*summary*/, const std::string& /*body*/) {}

}  // namespace velmora
