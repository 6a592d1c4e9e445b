#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>

#include "system/secure_random.h"

namespace velmora {

bool FillSecureRandom(std::span<unsigned char> bytes) noexcept {
  while (!bytes.empty()) {
    const std::size_t chunk = bytes.size() < INT_MAX ? bytes.size() : INT_MAX;
    if (RAND_bytes(bytes.data(), static_cast<int>(chunk)) != 1) {
      return false;
    }
    bytes = bytes.subspan(chunk);
  }
  return true;
}

void WipeSecret(void* data, std::size_t size) noexcept {
  OPENSSL_cleanse(data, size);
}

}  // namespace velmora
