#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <string>

#include "common/kespcommon.h"
#include "common/language.h"
#include "diag/module_lifetime.h"
#include "diag/ukespcrypto.h"
#include "diag/ukesphttputils.h"
#include "diag/ukespnotifications.h"

namespace velmora {
namespace {

TEST(ModuleLifetimeTest, StartsEveryModuleAndReleasesThemAgain) {
  {
    const ModuleLifetime modules;
    EXPECT_EQ(ShortLanguageIdentifier(), UserLanguageIdentifiers().Short);
    EXPECT_EQ(FullLanguageIdentifier(), UserLanguageIdentifiers().Full);
    EXPECT_EQ(KespSettings().Port, 8088);
    EXPECT_EQ(KespSettings().ConfigFolder, BaseDirectory() + "conf.d");
    EXPECT_EQ(KespApplicationVersion(), "1.0.0.0");
    EXPECT_EQ(KespPassword().size(), KespPasswordLength);
    EXPECT_NE(ProgressNotifications, nullptr);
    SetCachedEcGroup(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    CryptIntegers1 = {1, 2, 3};
  }
  EXPECT_EQ(KespPassword(), "");
  EXPECT_EQ(KespApplicationVersion(), "");
  EXPECT_EQ(KespSettings().Port, 0);
  EXPECT_EQ(KespSettings().Environment, "");
  EXPECT_EQ(ProgressNotifications, nullptr);
  EXPECT_EQ(CachedEcGroup(), nullptr);
  EXPECT_TRUE(CryptIntegers1.empty());
  EXPECT_EQ(ShortLanguageIdentifier(), "");
}

TEST(CryptoModule, ShutDownFreesOnlyARealGroup) {
  SetCachedEcGroup(EcGroupMarker());
  ShutDownCrypto();
  EXPECT_EQ(CachedEcGroup(), nullptr);
  ShutDownCrypto();
  EXPECT_EQ(CachedEcGroup(), nullptr);
}

TEST(CryptoModule, DigestOfEachAsymmetricAlgorithm) {
  using enum TCryptAsymAlgo;
  const std::pair<TCryptAsymAlgo, int> cases[] = {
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

TEST(HttpUtilsModule, SchemeIndexedBySecure) {
  EXPECT_EQ(HttpScheme(false), "http://");
  EXPECT_EQ(HttpScheme(true), "https://");
  EXPECT_EQ(WebSocketProtocolHeader, "SEC-WEBSOCKET-PROTOCOL");
}

}  // namespace
}  // namespace velmora
