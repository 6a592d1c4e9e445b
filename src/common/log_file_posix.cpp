#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/log_file.h"

namespace velmora {

bool LogFile::Open(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  file_.Reset(fd);
  return true;
}

void LogFile::Write(std::string_view text) noexcept {
  const int fd = static_cast<int>(file_.Get());
  while (file_.Valid() && !text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace velmora
