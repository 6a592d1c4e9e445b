// Lets the memory of text already shown go back to the system while the rest of the same
// buffer is still being read, so that a large output is not held twice (raw and shown).
#pragma once

#include <cstddef>

namespace velmora {

// The whole pages inside [begin, begin + size) will not be read again: the system may take
// them back. Their bytes become unspecified; the buffer stays valid and is freed as usual.
void ReleaseReadMemory(char* begin, std::size_t size) noexcept;

}  // namespace velmora
