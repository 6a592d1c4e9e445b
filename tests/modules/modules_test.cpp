#include <gtest/gtest.h>

#include "modules/kespcommon.h"
#include "modules/module_lifetime.h"
#include "modules/ukespcrypto.h"
#include "modules/ukesphttputils.h"
#include "modules/ukespnotifications.h"
#include "support/scoped_environment.h"
#include "system/language.h"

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

TEST(ModuleLifetimeTest, StartsEveryModuleAndReleasesThemAgain) {
  {
    const test::ScopedEnvironment locale({{"LC_ALL", "fr_FR.UTF-8"}});
    const LanguageIdentifiers expected = ExpectedLanguage();
    ASSERT_FALSE(expected.Short.empty());
    const ModuleLifetime modules;
    EXPECT_EQ(ShortLanguageIdentifier(), expected.Short);
    EXPECT_EQ(FullLanguageIdentifier(), expected.Full);
    EXPECT_EQ(KespSettings().Port, 8088);
    EXPECT_EQ(KespSettings().ConfigFolder, BaseDirectory() + "conf.d");
    EXPECT_EQ(KespApplicationVersion(), "1.0.0.0");
    EXPECT_EQ(KespPassword().size(), KespPasswordLength);
    EXPECT_NE(ProgressNotifications, nullptr);
    SetCachedEcGroup(EcGroupMarker());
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
