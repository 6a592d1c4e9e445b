// The reading loop that the platforms' ReadWholeFile share: straight into the result, growing
// it as the file turns out longer, refused one byte past the limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/read_whole_file.h"

namespace velmora {

// One platform read: the count read (0 at the end of the file), or the error number.
struct ReadStep {
  std::size_t Count = 0;
  int Error = 0;
};

// `knownSize`: the file's size when the platform can tell it (a regular file), only a hint,
// since the file may change while it is read. `readSome(data, size)` makes one read.
template <typename ReadSome>
FileReadResult ReadGrowing(std::string& contents, std::optional<std::uint64_t> knownSize,
                           std::size_t limit, const ReadSome& readSome) {
  // One byte beyond the limit is read at most: it is what tells a file of exactly `limit`
  // bytes from a longer one.
  const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
  std::size_t size = 64 * 1024;
  if (knownSize && *knownSize > 0) {
    if (*knownSize > limit) {
      return {0, true};
    }
    // One spare byte lets the end of the file show without growing the buffer.
    size = static_cast<std::size_t>(*knownSize) + 1;
  }
  // Read straight into the result: the document is parsed in this very buffer.
  contents.resize(std::min(size, most));
  std::size_t used = 0;
  for (;;) {
    if (used == contents.size()) {
      if (used == most) {
        contents.clear();
        contents.shrink_to_fit();
        return {0, true};
      }
      contents.resize(std::min(contents.size() * 2, most));
    }
    const ReadStep step = readSome(contents.data() + used, contents.size() - used);
    if (step.Error != 0) {
      contents.clear();
      return {step.Error, false};
    }
    if (step.Count == 0) {
      contents.resize(used);
      return {};
    }
    used += step.Count;
  }
}

}  // namespace velmora
