// Where the log files go: the folders of the rule, each opened once and checked as opened, so
// that the folder that was checked is the one the log file is created in, and the writability
// test.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/native_handle.h"

namespace velmora {

// True when `folder` exists and a fresh file "tstperm#####.tmp" (the first free five-digit
// number) can be created in it and "WriteTest" written to it. The file is created exclusively
// and never through a link, and it is removed again. Never creates the folder.
bool IsWritableFolder(const std::string& folder);

// One folder the log may go to.
struct LogFolderChoice {
  std::string Path;  // ends with the platform's separator
  // Made (mode 0700, missing parents too; on Windows open to us, SYSTEM and Administrators
  // only) when it does not exist.
  bool Create = false;
  // A folder in the shared temporary folder: it must be our own, reached without a link, and
  // closed to everybody else.
  bool PrivateOnly = false;
};

// The folders of the system's programs: /usr, /bin, /sbin, /lib, /lib32, /lib64, /libx32 and
// /opt on POSIX; the Program Files folders and the Windows folder on Windows. The log never
// goes beside a program in one of them, even for an administrator who may write there: a
// package's folder is the package manager's, and a log folder left there outlives a purge.
std::vector<std::string> SystemProgramFolders();

// Whether `path` is `folder` or lies under it, compared name by name (on Windows without
// letter case and with either slash).
bool IsInsideFolder(std::string_view path, std::string_view folder);

// The default log folders in the order they are tried: "log" beside the executable when the
// executable's folder is writable and in none of `systemFolders`, $XDG_STATE_HOME/velmora-log
// (default ~/.local/state/velmora-log, root's as anybody's; on Windows velmora-log in the
// local application-data folder), velmora-log in the temporary folder. No folder is made here.
std::vector<LogFolderChoice> DefaultLogFolders(std::string_view executablePath,
                                               std::span<const std::string> systemFolders);
// The same for this program among the system's folders.
std::vector<LogFolderChoice> DefaultLogFolders();

inline bool IsInsideAnyFolder(std::string_view path, std::span<const std::string> folders) {
  return std::ranges::any_of(
      folders, [path](const std::string& folder) { return IsInsideFolder(path, folder); });
}

// A log folder that is open and trusted: it belongs to us or to the system's administrator and
// nobody else can add, replace or remove files in it (group- or other-writable only with the
// sticky bit; on Windows, which has none, no access-list entry lets anybody else write), as it
// is, not as its name was when it was looked at.
class LogFolder {
 public:
  LogFolder() = default;
  LogFolder(const LogFolder&) = delete;
  LogFolder& operator=(const LogFolder&) = delete;

  // Opens the folder of `choice` (a link to a folder, on Windows a symbolic link or junction,
  // is followed, except for PrivateOnly), creating it first when asked, and checks it. False
  // when it cannot hold the log: `refusal` is then empty when the folder is simply not there or
  // not writable, and otherwise names in a few words why it is not trusted ("it belongs to
  // another user (uid 1001)").
  bool Open(const LogFolderChoice& choice, std::string& refusal);

  NativeHandle Handle() const noexcept { return folder_.Get(); }

 private:
  UniqueHandle folder_;
};

}  // namespace velmora
