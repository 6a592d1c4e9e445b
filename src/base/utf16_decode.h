// Conversion of UTF-16 little-endian bytes (a task document saved with that mark) to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Decodes `bytes` (without the byte-order mark) into `utf8`. Returns false when the input
// is malformed (an odd number of bytes or an unpaired surrogate); `errorOffset` is then the
// offset in `bytes` of the first bad code unit (the trailing lone byte for an odd count).
bool DecodeUtf16Le(std::string_view bytes, std::string& utf8, std::size_t& errorOffset);

}  // namespace velmora
