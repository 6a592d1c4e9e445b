#include <windows.h>

#include <cstdint>

#include "ui/log_memory.h"

namespace velmora {

void ReleaseReadMemory(char* begin, std::size_t size) noexcept {
  static const auto PageSize = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<std::uintptr_t>(info.dwPageSize);
  }();
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // Only pages wholly inside the range: the allocator's own bookkeeping lies outside it.
  const std::uintptr_t first = (start + PageSize - 1) / PageSize * PageSize;
  const std::uintptr_t last = (start + size) / PageSize * PageSize;
  if (last > first) {
    // MEM_RESET keeps the pages committed but lets the system drop their contents instead of
    // paging them out; a failure only leaves the memory in place.
    VirtualAlloc(reinterpret_cast<void*>(first), last - first, MEM_RESET, PAGE_READWRITE);
  }
}

}  // namespace velmora
