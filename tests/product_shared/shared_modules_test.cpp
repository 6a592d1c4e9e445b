#include "product_shared/shared_modules.h"

#include <gtest/gtest.h>

#include "product_shared/crypto_state.h"
#include "product_shared/default_settings.h"
#include "product_shared/http_constants.h"
#include "product_shared/language.h"
#include "product_shared/progress_notifications.h"
#include "support/scoped_environment.h"
#include "system/base_directory.h"

namespace velmora {
namespace {

// The language the start-up must find with LC_ALL set to French. Windows takes it from the
// user's settings, which no environment variable of the process changes.
LanguageIdentifiers ExpectedLanguage() {
#ifdef _WIN32
  return UserLanguageIdentifiers();
#else
  return {"fr", "fr_FR"};
#endif
}

TEST(SharedModulesLifetimeTest, StartsEveryModuleAndReleasesThemAgain) {
  {
    const test::ScopedEnvironment locale({{"LC_ALL", "fr_FR.UTF-8"}});
    const LanguageIdentifiers expected = ExpectedLanguage();
    ASSERT_FALSE(expected.Short.empty());
    const SharedModulesLifetime modules;
    EXPECT_EQ(ShortLanguageIdentifier(), expected.Short);
    EXPECT_EQ(FullLanguageIdentifier(), expected.Full);
    EXPECT_EQ(CurrentSharedSettings().Port, 8088);
    EXPECT_EQ(CurrentSharedSettings().ConfigFolder, BaseDirectory() + "conf.d");
    EXPECT_EQ(StartUpVersionText(), VELMORA_PROJECT_VERSION);
    EXPECT_EQ(StartUpPassword().size(), StartUpPasswordLength);
    EXPECT_NE(ProgressNotifications, nullptr);
    SetCachedEcGroup(EcGroupMarker());
    CryptIntegers1 = {1, 2, 3};
  }
  EXPECT_EQ(StartUpPassword(), "");
  EXPECT_EQ(StartUpVersionText(), "");
  EXPECT_EQ(CurrentSharedSettings().Port, 0);
  EXPECT_EQ(CurrentSharedSettings().Environment, "");
  EXPECT_EQ(ProgressNotifications, nullptr);
  EXPECT_EQ(CachedEcGroup(), nullptr);
  EXPECT_TRUE(CryptIntegers1.empty());
  EXPECT_EQ(ShortLanguageIdentifier(), "");
  EXPECT_EQ(FullLanguageIdentifier(), "");
}

TEST(CryptoModule, ShutDownFreesOnlyARealGroup) {
  SetCachedEcGroup(EcGroupMarker());
  ShutDownCrypto();
  EXPECT_EQ(CachedEcGroup(), nullptr);
  ShutDownCrypto();
  EXPECT_EQ(CachedEcGroup(), nullptr);
}

TEST(HttpUtilsModule, SchemeIndexedBySecure) {
  EXPECT_EQ(HttpScheme(false), "http://");
  EXPECT_EQ(HttpScheme(true), "https://");
  EXPECT_EQ(WebSocketProtocolHeader, "SEC-WEBSOCKET-PROTOCOL");
}

}  // namespace
}  // namespace velmora
