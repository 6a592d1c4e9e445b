// The crypto module against OpenSSL itself, which only the Linux build links.
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <string>

#include "product_shared/crypto_state.h"

namespace velmora {
namespace {

TEST(CryptoModule, ShutDownFreesARealGroup) {
  // The leak checker of the sanitizer runs tells when the group is not freed.
  SetCachedEcGroup(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
  ASSERT_NE(CachedEcGroup(), nullptr);
  ShutDownCrypto();
  EXPECT_EQ(CachedEcGroup(), nullptr);
}

TEST(CryptoModule, DigestOfEachAsymmetricAlgorithm) {
  using enum AsymmetricAlgorithm;
  const std::pair<AsymmetricAlgorithm, int> cases[] = {
      {caaES256, NID_sha256},  {caaES384, NID_sha384}, {caaES512, NID_sha512},
      {caaES256K, NID_sha256}, {caaRS256, NID_sha256}, {caaRS384, NID_sha384},
      {caaRS512, NID_sha512},  {caaPS256, NID_sha256}, {caaPS384, NID_sha384},
      {caaPS512, NID_sha512},
  };
  for (const auto& [algorithm, nid] : cases) {
    const EVP_MD* digest = EVP_get_digestbyname(std::string(AsymAlgoDigestName(algorithm)).c_str());
    ASSERT_NE(digest, nullptr) << static_cast<int>(algorithm);
    EXPECT_EQ(EVP_MD_get_type(digest), nid) << static_cast<int>(algorithm);
  }
  EXPECT_EQ(AsymAlgoDigestName(caaEdDSA), "");
}

}  // namespace
}  // namespace velmora
