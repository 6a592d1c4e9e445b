#include "base/edit_distance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii_text.h"

namespace velmora {

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of b's length, not a table of both: `a` may be a user's text of any length (an
  // argument, a member's name in a large document), `b` a known name.
  std::vector<std::size_t> beforeLast(b.size() + 1);
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    last[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], beforeLast[j - 2] + 1);
      }
    }
    std::swap(beforeLast, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::size_t EditDistanceIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](std::string_view text) {
    std::string folded(text);
    std::ranges::transform(folded, folded.begin(), AsciiLower);
    return folded;
  };
  return EditDistance(lower(a), lower(b));
}

}  // namespace velmora
