// Where the console output of the diagnostics goes: standard output by default, any other
// sink in tests.
#pragma once

#include <memory>
#include <string_view>

namespace velmora {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes all of `text` at once, unbuffered; a failed write raises EOSError.
  virtual void Write(std::string_view text) = 0;
};

// The process's standard output (descriptor 1 on POSIX).
std::shared_ptr<OutputSink> StandardOutputSink();

}  // namespace velmora
