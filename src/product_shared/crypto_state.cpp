#include "product_shared/crypto_state.h"

#include <array>
#include <cstdint>

#include "product_shared/ec_group.h"

namespace velmora {

std::vector<int> CryptIntegers1;
std::vector<int> CryptIntegers2;

namespace {

constexpr std::array<std::string_view, 11> AsymAlgoDigests = {
    "SHA256", "SHA384", "SHA512", "SHA256", "SHA256", "SHA384",
    "SHA512", "SHA256", "SHA384", "SHA512", "",
};

ec_group_st* EcGroupSlot = nullptr;

}  // namespace

std::string_view AsymAlgoDigestName(AsymmetricAlgorithm algorithm) {
  return AsymAlgoDigests.at(static_cast<std::size_t>(algorithm));
}

ec_group_st* CachedEcGroup() noexcept {
  return EcGroupSlot;
}

ec_group_st* EcGroupMarker() noexcept {
  return reinterpret_cast<ec_group_st*>(static_cast<std::uintptr_t>(1));
}

void SetCachedEcGroup(ec_group_st* group) noexcept {
  EcGroupSlot = group;
}

void ShutDownCrypto() noexcept {
  if (EcGroupSlot != nullptr && EcGroupSlot != EcGroupMarker()) {
    FreeEcGroup(EcGroupSlot);
  }
  EcGroupSlot = nullptr;
  CryptIntegers1.clear();
  CryptIntegers1.shrink_to_fit();
  CryptIntegers2.clear();
  CryptIntegers2.shrink_to_fit();
}

}  // namespace velmora
