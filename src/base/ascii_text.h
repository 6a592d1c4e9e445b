// Case folding of ASCII letters only: names such as environment variables and JSON keys are
// compared the same way whatever the user's locale, and bytes of other characters stay as
// they are.
#pragma once

#include <algorithm>
#include <string_view>

namespace velmora {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `a` and `b` are the same text once their ASCII letters are folded.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace velmora
