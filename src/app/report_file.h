// A report file written whole or not at all. The text goes to a temporary file in the target's
// folder, created exclusively and readable by the owner only (it holds the commands'
// outputs); Commit flushes it to disk and renames it over the target, so a reader sees the
// old file or the complete new one. A temporary file that is not committed is removed.
#pragma once

#include <string>
#include <string_view>

#include "common/native_handle.h"

namespace velmora {

class ReportFile {
 public:
  // Creates the temporary file. Raises Exception, "cannot write the report "TARGET": " and
  // the reason, when the folder cannot take it or the target is a folder.
  explicit ReportFile(std::string target);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();

  // Raise the same kind of Exception.
  void Write(std::string_view bytes);
  void Commit();

 private:
  // Raise the Exception for an errno or a reason.
  [[noreturn]] void Fail(int error) const;
  [[noreturn]] void Fail(const std::string& reason) const;

  std::string target_;
  std::string temporary_;
  UniqueHandle file_;
  bool committed_ = false;
};

}  // namespace velmora
