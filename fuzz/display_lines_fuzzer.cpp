// Feeds the input to DisplayLines in two pieces cut where its first byte says: whatever comes,
// no line and no open line holds a line break, an escape or another control but the tab, none
// grows past the limit, and the cut changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/display_lines.h"

namespace {

void Check(std::string_view line) {
  if (line.size() > velmora::DisplayLines::MaxLineBytes + 3) {
    std::abort();
  }
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20U && c != '\t') || byte == 0x7FU) {
      std::abort();
    }
  }
}

std::vector<std::string> Display(std::string_view input, std::size_t cut) {
  velmora::DisplayLines display;
  std::string ended;
  display.Feed(input.substr(0, cut), ended);
  display.Feed(input.substr(cut), ended);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < ended.size();) {
    const std::size_t end = ended.find('\n', start);
    if (end == std::string::npos) {
      std::abort();  // every ended line comes with its line end
    }
    lines.push_back(ended.substr(start, end - start));
    Check(lines.back());
    start = end + 1;
  }
  Check(display.Open());
  lines.push_back(display.TakeOpen());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = input.empty() ? 0 : data[0] % (input.size() + 1);
  if (Display(input, cut) != Display(input, 0)) {
    std::abort();
  }
  return 0;
}
