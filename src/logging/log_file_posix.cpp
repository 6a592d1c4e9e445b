#include "logging/log_file_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "logging/log_file.h"

namespace velmora {

std::string LogFileProblem(const struct stat& status, uid_t us) {
  if (!S_ISREG(status.st_mode)) {
    return "it is not a regular file";
  }
  if (status.st_uid != us) {
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  }
  if (status.st_nlink > 1) {
    return "it has other hard links";
  }
  return {};
}

bool LogFile::Open(const LogFolder& folder, const std::string& name, std::string& error) {
  file_.Reset();
  const int folderFd = static_cast<int>(folder.Handle());
  int fd = -1;
  do {
    fd = openat(folderFd, name.c_str(),
                O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                0600);
  } while (fd < 0 && errno == EINTR);
  struct stat status {};
  if (fd < 0) {
    const int openError = errno;
    // A FIFO without a reader or a link refuses the open itself; say what the name is.
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(status.st_mode)) {
      error = S_ISLNK(status.st_mode) ? "it is a symbolic link" : "it is not a regular file";
    } else {
      error = std::strerror(openError);
    }
    return false;
  }
  UniqueHandle opened(fd);
  if (fstat(fd, &status) != 0) {
    error = std::strerror(errno);
    return false;
  }
  error = LogFileProblem(status, geteuid());
  if (!error.empty()) {
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  file_ = std::move(opened);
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
