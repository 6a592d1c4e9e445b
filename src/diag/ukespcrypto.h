// Crypto data of the product's shared modules: the digest of each asymmetric algorithm, two
// integer arrays and a slot for a cached elliptic-curve group, released at shut-down.
#pragma once

#include <openssl/ec.h>
#include <openssl/evp.h>

#include <vector>

namespace velmora {

enum class TCryptAsymAlgo {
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

// SHA-256, SHA-384 or SHA-512 as the algorithm's name says; null for caaEdDSA, which hashes
// internally.
const EVP_MD* AsymAlgoDigest(TCryptAsymAlgo algorithm);

// Module-level integer arrays, emptied at shut-down.
extern std::vector<int> CryptIntegers1;
extern std::vector<int> CryptIntegers2;

// The cached group slot. Besides a group it may hold null (empty) or the marker value 1
// (looked up, none available); only a real group is freed.
EC_GROUP* CachedEcGroup() noexcept;
EC_GROUP* EcGroupMarker() noexcept;
void SetCachedEcGroup(EC_GROUP* group) noexcept;

// Shut-down frees a group held in the slot with EC_GROUP_free, then empties the arrays.
void ShutDownCrypto() noexcept;

}  // namespace velmora
