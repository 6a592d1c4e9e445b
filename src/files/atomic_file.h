// A file written whole or not at all (the run report, a saved log). The text goes to a temporary
// file in the target's folder, created exclusively and readable by the owner only (both hold
// the commands' outputs); Commit flushes it to disk and renames it over the target, so a reader
// sees the old file or the complete new one. A temporary file that is not committed is removed.
#pragma once

#include <string>
#include <string_view>

#include "base/native_handle.h"

namespace velmora {

class AtomicFile {
 public:
  // Creates the temporary file. Raises Exception, `failure` (say "cannot write the report"),
  // then ` "TARGET": ` and the reason, when the folder cannot take it or the target is a folder.
  AtomicFile(std::string target, std::string failure);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Raise the same kind of Exception.
  void Write(std::string_view bytes);
  void Commit();

 private:
  // Raise the Exception for the system's error code (errno, GetLastError) or a reason.
  [[noreturn]] void Fail(int error) const;
  [[noreturn]] void Fail(const std::string& reason) const;

  std::string target_;
  std::string failure_;
  std::string temporary_;
  UniqueHandle file_;
  bool committed_ = false;
};

}  // namespace velmora
