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

}  // namespace velmora
