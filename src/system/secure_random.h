// Cryptographic random bytes and the wiping of secrets, from the platform's own facilities
// (getrandom and explicit_bzero on Linux, BCryptGenRandom and SecureZeroMemory on Windows).
#pragma once

#include <cstddef>
#include <span>

namespace velmora {

// Fills `bytes` from the system's cryptographic generator; false when it cannot.
bool FillSecureRandom(std::span<unsigned char> bytes) noexcept;

// Overwrites `size` bytes at `data` with zeros in a way the compiler cannot leave out.
void WipeSecret(void* data, std::size_t size) noexcept;

}  // namespace velmora
