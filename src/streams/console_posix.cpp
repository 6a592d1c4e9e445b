#include <sys/ioctl.h>
#include <syslog.h>
#include <unistd.h>

#include "streams/console.h"

namespace velmora {

int ConsoleWidth() noexcept {
  winsize size{};
  const bool queried = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
  return ConsoleWidthFrom(queried, static_cast<int>(size.ws_col));
}

std::tm LocalTimeNow() noexcept {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void WriteDebugOutput(const std::string& message) noexcept {
  syslog(LOG_DEBUG, "%s", message.c_str());
}

}  // namespace velmora
