// The Windows rule for an opened log file, apart from the file itself so that any owner and
// kind of file can be tried. Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "system/file_security_win32.h"

namespace velmora {

// What the log file's checks read from its handle.
struct LogFileFacts {
  DWORD Attributes = 0;
  DWORD ReparseTag = 0;
  DWORD Type = FILE_TYPE_UNKNOWN;  // of GetFileType
  DWORD Links = 0;
  std::string Owner;  // SID text
};

// Why the file `file` describes may not receive the log lines of `us`, or empty text when it
// may: it must not be a reparse point (it was opened as it is, so a link is seen, not
// followed), it must be a regular file on a disk, owned by us (in a folder that others may add
// to, another user may have made it to read it) and have no second name (a hard link would add
// our lines to another file).
std::string LogFileProblem(const LogFileFacts& file, const OurAccounts& us);

}  // namespace velmora
