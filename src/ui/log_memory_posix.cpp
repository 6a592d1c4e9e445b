#include <sys/mman.h>
#include <unistd.h>

#include "ui/log_memory.h"

namespace velmora {

void ReleaseReadMemory(char* begin, std::size_t size) noexcept {
  static const auto PageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const WholePages pages =
      WholePagesInside(reinterpret_cast<std::uintptr_t>(begin), size, PageSize);
  if (pages.Bytes > 0) {
    // Advice only: a failure leaves the memory in place, which is merely less thrifty.
    ::madvise(reinterpret_cast<void*>(pages.First), pages.Bytes, MADV_DONTNEED);
  }
}

}  // namespace velmora
