#include <windows.h>

#include "ui/log_memory.h"

namespace velmora {

void ReleaseReadMemory(char* begin, std::size_t size) noexcept {
  static const auto PageSize = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
  }();
  const WholePages pages =
      WholePagesInside(reinterpret_cast<std::uintptr_t>(begin), size, PageSize);
  if (pages.Bytes > 0) {
    // MEM_RESET keeps the pages committed but lets the system drop their contents instead of
    // paging them out; a failure only leaves the memory in place.
    VirtualAlloc(reinterpret_cast<void*>(pages.First), pages.Bytes, MEM_RESET, PAGE_READWRITE);
  }
}

}  // namespace velmora
