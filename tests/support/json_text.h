// Test helper: a text written as a JSON string, for documents the tests build.
#pragma once

#include <string>

namespace velmora::test {

// `text` in double quotes, with quotes and backslashes escaped (the tests' texts hold no
// control characters).
inline std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace velmora::test
