// The POSIX rule for a log folder, on its owner and mode bits, apart from the folder itself so
// that any owner can be tried.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace velmora {

// Why the folder `status` describes may not hold the log files of user `us`, or empty text
// when it may. Trusted: owned by `us` or by root, and writable by its group or by others only
// when the sticky bit keeps them from replacing our files (the rule of logrotate and OpenSSH).
// `privateOnly` asks for more: owned by `us` and closed to group and others altogether.
std::string FolderTrustProblem(const struct stat& status, uid_t us, bool privateOnly);

}  // namespace velmora
