// The POSIX rule for an opened log file, apart from the file itself so that any owner can be
// tried.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace velmora {

// Why the file `status` describes may not receive the log lines of user `us`, or empty text
// when it may: it must be a regular file (a FIFO would block the program, a device is not a
// log), owned by `us` (in a sticky shared folder another user may have made it to read it)
// and have no second name (a hard link would add our lines to another file).
std::string LogFileProblem(const struct stat& status, uid_t us);

}  // namespace velmora
