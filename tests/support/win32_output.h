// Windows test helper for console output: a standard output on which every write fails.
#pragma once

#include <windows.h>

#include <cstdint>

namespace velmora::test {

// Standard output is the write end of a pipe whose read end is closed, for the object's
// lifetime: every write fails with ERROR_NO_DATA.
class FailingStandardOutput {
 public:
  static constexpr std::uint32_t ExpectedCode = ERROR_NO_DATA;
  FailingStandardOutput() {
    HANDLE reader = nullptr;
    if (CreatePipe(&reader, &writer_, nullptr, 0)) {
      CloseHandle(reader);
      SetStdHandle(STD_OUTPUT_HANDLE, writer_);
    }
  }
  ~FailingStandardOutput() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (writer_ != nullptr) {
      CloseHandle(writer_);
    }
  }
  FailingStandardOutput(const FailingStandardOutput&) = delete;
  FailingStandardOutput& operator=(const FailingStandardOutput&) = delete;
  bool Ready() const { return writer_ != nullptr; }

 private:
  HANDLE saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE writer_ = nullptr;
};

}  // namespace velmora::test
