// An append-only log file that never follows a link and is not inherited by child processes.
#pragma once

#include <string>
#include <string_view>

#include "common/native_handle.h"

namespace velmora {

class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens (creating with mode 0600) `path` for appending; false with the reason in `error`.
  bool Open(const std::string& path, std::string& error);
  // Writes the whole text straight to the file, so nothing is lost if the process dies next.
  // Failures are ignored: a log write must never bring the program down.
  void Write(std::string_view text) noexcept;

 private:
  UniqueHandle file_;
};

}  // namespace velmora
