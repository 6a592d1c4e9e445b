#include <windows.h>
// bcrypt.h uses the types that windows.h declares.
#include <bcrypt.h>

#include <climits>

#include "system/secure_random.h"

namespace velmora {

bool FillSecureRandom(std::span<unsigned char> bytes) noexcept {
  while (!bytes.empty()) {
    const std::size_t chunk = bytes.size() < ULONG_MAX ? bytes.size() : ULONG_MAX;
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(chunk),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    bytes = bytes.subspan(chunk);
  }
  return true;
}

void WipeSecret(void* data, std::size_t size) noexcept {
  SecureZeroMemory(data, size);
}

}  // namespace velmora
