// Crypto data of the product's shared modules: the digest of each asymmetric algorithm, two
// integer arrays and a slot for a cached elliptic-curve group, released at shut-down.
//
// Kept for the product's other programs (README.md); its shut-down is in shared_modules.h.
#pragma once

#include <string_view>
#include <vector>

// OpenSSL's elliptic-curve group (EC_GROUP), opaque here: only the Linux build links OpenSSL.
struct ec_group_st;

namespace velmora {

enum class AsymmetricAlgorithm {
  caaES256,
  caaES384,
  caaES512,
  caaES256K,
  caaRS256,
  caaRS384,
  caaRS512,
  caaPS256,
  caaPS384,
  caaPS512,
  caaEdDSA,
};

// The digest's name as OpenSSL knows it: SHA256, SHA384 or SHA512 as the algorithm's name
// says; empty for caaEdDSA, which hashes internally.
std::string_view AsymAlgoDigestName(AsymmetricAlgorithm algorithm);

// Module-level integer arrays, emptied at shut-down.
extern std::vector<int> CryptIntegers1;
extern std::vector<int> CryptIntegers2;

// The cached group slot. Besides a group it may hold null (empty) or the marker value 1
// (looked up, none available); only a real group is freed.
ec_group_st* CachedEcGroup() noexcept;
ec_group_st* EcGroupMarker() noexcept;
void SetCachedEcGroup(ec_group_st* group) noexcept;

// Shut-down frees a group held in the slot with EC_GROUP_free, then empties the arrays.
void ShutDownCrypto() noexcept;

}  // namespace velmora
