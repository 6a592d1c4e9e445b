#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "ui/log_memory.h"

namespace velmora {

void ReleaseReadMemory(char* begin, std::size_t size) noexcept {
  static const auto PageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // Only pages wholly inside the range: the allocator's own bookkeeping lies outside it.
  const std::uintptr_t first = (start + PageSize - 1) / PageSize * PageSize;
  const std::uintptr_t last = (start + size) / PageSize * PageSize;
  if (last > first) {
    // Advice only: a failure leaves the memory in place, which is merely less thrifty.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  }
}

}  // namespace velmora
