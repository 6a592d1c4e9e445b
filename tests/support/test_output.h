// Test helper for console output: a sink that keeps what is written to it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "streams/output_sink.h"

namespace velmora::test {

class CaptureSink final : public OutputSink {
 public:
  void Write(std::string_view text) override { text_ += text; }
  std::string Take() { return std::exchange(text_, std::string()); }

 private:
  std::string text_;
};

}  // namespace velmora::test
