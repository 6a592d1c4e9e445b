#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>

#include "system/process_environment.h"

extern char** environ;

namespace velmora {

std::string ExecutablePath() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
    return {};
  }
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

long CurrentProcessId() noexcept {
  return static_cast<long>(getpid());
}

bool StandardOutputOpen() noexcept {
  return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

void IgnoreBrokenPipeSignal() noexcept {
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace velmora
