// Lets the memory of text already shown go back to the system while the rest of the same
// buffer is still being read, so that a large output is not held twice (raw and shown).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// The whole pages inside [begin, begin + size) will not be read again: the system may take
// them back. Their bytes become unspecified; the buffer stays valid and is freed as usual.
void ReleaseReadMemory(char* begin, std::size_t size) noexcept;

// The pages of `pageSize` bytes that lie wholly inside [start, start + size): where the first
// begins and how many bytes they span; none when no whole page fits.
struct WholePages {
  std::uintptr_t First = 0;
  std::size_t Bytes = 0;
};
WholePages WholePagesInside(std::uintptr_t start, std::size_t size, std::size_t pageSize) noexcept;

}  // namespace velmora
