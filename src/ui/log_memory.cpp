#include "ui/log_memory.h"

namespace velmora {

WholePages WholePagesInside(std::uintptr_t start, std::size_t size, std::size_t pageSize) noexcept {
  const std::uintptr_t page = pageSize;
  // Only pages wholly inside the range: the allocator's own bookkeeping lies outside it.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + size) / page * page;
  if (last <= first) {
    return {};
  }
  return {.First = first, .Bytes = static_cast<std::size_t>(last - first)};
}

}  // namespace velmora
