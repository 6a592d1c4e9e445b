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

// The process's standard output (descriptor 1 on POSIX). On Windows a console gets the text as
// UTF-16, whatever its code page; anything else gets the bytes with CR LF line ends
// (streams/line_ends.h). Every line the program itself writes to its standard streams there
// comes through one of these sinks: std::cout and std::cerr write to them too.
std::shared_ptr<OutputSink> StandardOutputSink();
// The process's standard error, likewise.
std::shared_ptr<OutputSink> StandardErrorSink();

}  // namespace velmora
