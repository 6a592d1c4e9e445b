#include "streams/line_ends.h"

#include <algorithm>

namespace velmora {

std::string WithCrLfLineEnds(std::string_view text, bool afterCr) {
  std::string ended;
  ended.reserve(text.size() + static_cast<std::size_t>(std::ranges::count(text, '\n')));
  char previous = afterCr ? '\r' : '\0';
  for (const char c : text) {
    if (c == '\n' && previous != '\r') {
      ended += '\r';
    }
    ended += c;
    previous = c;
  }
  return ended;
}

std::string WithLfLineEnds(std::string_view text) {
  std::string ended;
  ended.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') {
      ended += text[i];
    }
  }
  return ended;
}

}  // namespace velmora
