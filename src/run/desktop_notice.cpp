#include "run/desktop_notice.h"

#include <cstdlib>
#include <system_error>
#include <utility>

namespace velmora {

std::optional<SessionBusPlace> FindSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return SessionBusPlace{.Address = address, .Socket = {}};
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') {
    return std::nullopt;
  }
  std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
  std::error_code error;
  if (!std::filesystem::exists(socket, error)) {
    return std::nullopt;
  }
  return SessionBusPlace{.Address = {}, .Socket = std::move(socket)};
}

}  // namespace velmora
