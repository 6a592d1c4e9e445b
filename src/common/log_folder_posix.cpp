#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/log_folder.h"
#include "common/paths.h"
#include "common/process_environment.h"

namespace velmora {
namespace {

constexpr std::string_view TestText = "WriteTest";
constexpr int TestNameCount = 100000;

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) {
    folder += '/';
  }
  return folder;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Creates `folder` and its missing parents with mode 0700; true when it is a directory now.
bool MakeFolders(const std::string& folder) {
  for (std::size_t at = folder.find('/', 1); at != std::string::npos;
       at = folder.find('/', at + 1)) {
    mkdir(folder.substr(0, at).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder in the shared temporary folder must be our own private directory, not a link or a
// folder that someone else made, or another user could read or redirect our log files.
bool MakePrivateFolder(const std::string& folder) {
  const std::string path = folder.ends_with('/') ? folder.substr(0, folder.size() - 1) : folder;
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool IsAbsolute(const std::string& path) {
  return path.starts_with('/');
}

}  // namespace

bool IsWritableFolder(const std::string& folder) {
  const std::string prefix = WithSlash(folder) + "tstperm";
  for (int number = 0; number < TestNameCount; ++number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", number);
    const std::string name = prefix + digits + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return false;
    }
    const bool written = WriteAll(fd, TestText);
    const bool closed = close(fd) == 0;
    unlink(name.c_str());
    return written && closed;
  }
  return false;
}

std::string DefaultLogFolder() {
  const std::string executableFolder(FolderPart(ExecutablePath()));
  if (!executableFolder.empty() && IsWritableFolder(executableFolder)) {
    const std::string folder = WithSlash(executableFolder) + "log";
    if (MakeFolders(folder) && IsWritableFolder(folder)) {
      return WithSlash(folder);
    }
  }
  std::string stateHome = EnvironmentText("XDG_STATE_HOME");
  if (!IsAbsolute(stateHome)) {
    const std::string home = EnvironmentText("HOME");
    stateHome = IsAbsolute(home) ? WithSlash(home) + ".local/state" : std::string();
  }
  if (!stateHome.empty()) {
    const std::string folder = WithSlash(stateHome) + "velmora-log";
    if (MakeFolders(folder) && IsWritableFolder(folder)) {
      return WithSlash(folder);
    }
  }
  std::string temporary = EnvironmentText("TMPDIR");
  if (!IsAbsolute(temporary)) {
    temporary = "/tmp";
  }
  const std::string folder = WithSlash(temporary) + "velmora-log";
  return MakePrivateFolder(folder) ? WithSlash(folder) : std::string();
}

}  // namespace velmora
