#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "system/secure_random.h"

namespace velmora {

// The kernel's generator, the one a crypto library would seed itself from: the program then
// loads no crypto library for a few random bytes.
bool FillSecureRandom(std::span<unsigned char> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
  return true;
}

void WipeSecret(void* data, std::size_t size) noexcept {
  explicit_bzero(data, size);
}

}  // namespace velmora
