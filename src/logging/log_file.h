// An append-only log file, made inside an opened log folder: never through a link, never a
// FIFO or a device, and not inherited by child processes.
#pragma once

#include <string>
#include <string_view>

#include "base/native_handle.h"
#include "logging/log_folder.h"

namespace velmora {

class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens the file `name` of `folder` for appending, creating it with mode 0600 (on Windows
  // open to us, SYSTEM and Administrators only: it holds the tasks' error output, which is
  // nobody else's business). Opening never waits (a FIFO without a reader does not hold the
  // program up), and what was opened must be our own regular file with no other name. False
  // with the reason in `error` ("it is not a regular file").
  bool Open(const LogFolder& folder, const std::string& name, std::string& error);
  // Writes the whole text straight to the file, so nothing is lost if the process dies next.
  // Failures are ignored: a log write must never bring the program down.
  void Write(std::string_view text) noexcept;

 private:
  UniqueHandle file_;
};

}  // namespace velmora
