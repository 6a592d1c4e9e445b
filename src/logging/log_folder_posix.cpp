#include "logging/log_folder_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/paths.h"
#include "logging/log_folder.h"
#include "system/process_environment.h"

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

bool IsAbsolute(const std::string& path) {
  return path.starts_with('/');
}

// Creates `folder` and its missing parents with mode 0700.
void MakeFolders(const std::string& folder) {
  for (std::size_t at = folder.find('/', 1); at != std::string::npos;
       at = folder.find('/', at + 1)) {
    mkdir(folder.substr(0, at).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
}

// A descriptor that names the folder without reading it, so a folder we may write but not list
// still serves; the files are then made relative to it.
UniqueHandle OpenFolder(const std::string& path, bool followLink) {
  const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  int fd = -1;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  return UniqueHandle(fd);
}

bool IsWritableOpenFolder(int folder) {
  for (int number = 0; number < TestNameCount; ++number) {
    char name[24];
    std::snprintf(name, sizeof name, "tstperm%05d.tmp", number);
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return false;
    }
    const bool written = WriteAll(fd, TestText);
    const bool closed = close(fd) == 0;
    unlinkat(folder, name, 0);
    return written && closed;
  }
  return false;
}

std::string ModeText(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::string FolderTrustProblem(const struct stat& status, uid_t us, bool privateOnly) {
  if (status.st_uid != us && (privateOnly || status.st_uid != 0)) {
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  }
  if (privateOnly && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return "other users have access to it (mode " + ModeText(status.st_mode) + ")";
  }
  if ((status.st_mode & S_ISVTX) != 0) {
    return {};
  }
  if ((status.st_mode & S_IWOTH) != 0) {
    return "other users can write to it (mode " + ModeText(status.st_mode) + ")";
  }
  if ((status.st_mode & S_IWGRP) != 0) {
    return "its group can write to it (mode " + ModeText(status.st_mode) + ")";
  }
  return {};
}

bool IsWritableFolder(const std::string& folder) {
  const UniqueHandle opened = OpenFolder(folder, true);
  return opened.Valid() && IsWritableOpenFolder(static_cast<int>(opened.Get()));
}

std::vector<std::string> SystemProgramFolders() {
  return {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt"};
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.ends_with('/')) {
    folder.remove_suffix(1);
  }
  if (!path.starts_with(folder)) {
    return false;
  }
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

std::vector<LogFolderChoice> DefaultLogFolders(std::string_view executablePath,
                                               std::span<const std::string> systemFolders) {
  std::vector<LogFolderChoice> choices;
  const std::string executableFolder(FolderPart(executablePath));
  if (!executableFolder.empty() && !IsInsideAnyFolder(executableFolder, systemFolders) &&
      IsWritableFolder(executableFolder)) {
    choices.push_back({WithSlash(executableFolder) + "log/", true, false});
  }
  std::string stateHome = EnvironmentText("XDG_STATE_HOME");
  if (!IsAbsolute(stateHome)) {
    const std::string home = EnvironmentText("HOME");
    stateHome = IsAbsolute(home) ? WithSlash(home) + ".local/state" : std::string();
  }
  if (!stateHome.empty()) {
    choices.push_back({WithSlash(stateHome) + "velmora-log/", true, false});
  }
  std::string temporary = EnvironmentText("TMPDIR");
  if (!IsAbsolute(temporary)) {
    temporary = "/tmp";
  }
  choices.push_back({WithSlash(temporary) + "velmora-log/", true, true});
  return choices;
}

std::vector<LogFolderChoice> DefaultLogFolders() {
  return DefaultLogFolders(ExecutablePath(), SystemProgramFolders());
}

bool LogFolder::Open(const LogFolderChoice& choice, std::string& refusal) {
  refusal.clear();
  folder_.Reset();
  std::string path = choice.Path;
  while (path.size() > 1 && path.ends_with('/')) {
    path.pop_back();
  }
  if (choice.Create) {
    // In the shared temporary folder only the last step may be made: its parent is not ours.
    if (choice.PrivateOnly) {
      mkdir(path.c_str(), 0700);
    } else {
      MakeFolders(path);
    }
  }
  UniqueHandle opened = OpenFolder(path, !choice.PrivateOnly);
  struct stat status {};
  if (!opened.Valid()) {
    if (choice.PrivateOnly && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      refusal = "it is a symbolic link";
    }
    return false;
  }
  const int fd = static_cast<int>(opened.Get());
  if (fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode)) {
    return false;
  }
  refusal = FolderTrustProblem(status, geteuid(), choice.PrivateOnly);
  if (!refusal.empty() || !IsWritableOpenFolder(fd)) {
    return false;
  }
  folder_ = std::move(opened);
  return true;
}

}  // namespace velmora
