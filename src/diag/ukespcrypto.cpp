#include "diag/ukespcrypto.h"

#include <array>
#include <cstdint>

namespace velmora {

std::vector<int> CryptIntegers1;
std::vector<int> CryptIntegers2;

namespace {

using DigestFunction = const EVP_MD* (*)();

constexpr std::array<DigestFunction, 11> AsymAlgoDigests = {
    EVP_sha256, EVP_sha384, EVP_sha512, EVP_sha256, EVP_sha256, EVP_sha384,
    EVP_sha512, EVP_sha256, EVP_sha384, EVP_sha512, nullptr,
};

EC_GROUP* EcGroupSlot = nullptr;

}  // namespace

const EVP_MD* AsymAlgoDigest(TCryptAsymAlgo algorithm) {
  const DigestFunction digest = AsymAlgoDigests.at(static_cast<std::size_t>(algorithm));
  return digest != nullptr ? digest() : nullptr;
}

EC_GROUP* CachedEcGroup() noexcept {
  return EcGroupSlot;
}

EC_GROUP* EcGroupMarker() noexcept {
  return reinterpret_cast<EC_GROUP*>(static_cast<std::uintptr_t>(1));
}

void SetCachedEcGroup(EC_GROUP* group) noexcept {
  EcGroupSlot = group;
}

void ShutDownCrypto() noexcept {
  if (EcGroupSlot != nullptr && EcGroupSlot != EcGroupMarker()) {
    EC_GROUP_free(EcGroupSlot);
  }
  EcGroupSlot = nullptr;
  CryptIntegers1.clear();
  CryptIntegers1.shrink_to_fit();
  CryptIntegers2.clear();
  CryptIntegers2.shrink_to_fit();
}

}  // namespace velmora
