#include "product_shared/language.h"

#include <gtest/gtest.h>

#include "support/scoped_environment.h"

namespace velmora {
namespace {

struct LanguageCase {
  std::string_view LcAll;
  std::string_view LcMessages;
  std::string_view Lang;
  std::string_view ShortId;
  std::string_view FullId;
};

TEST(LanguageIdentifiers, FromTheFirstSetLocaleVariable) {
  const LanguageCase cases[] = {
      {"fr_FR.UTF-8", "", "", "fr", "fr_FR"},
      {"", "", "pt_PT", "pt", "pt_PT"},
      {"", "", "C", "", ""},
      {"", "", "POSIX", "", ""},
      {"", "", "C.UTF-8", "", ""},
      {"", "", "", "", ""},
      {"de_DE@euro", "", "", "de", "de_DE"},
      {"", "es_ES.UTF-8", "en_US.UTF-8", "es", "es_ES"},
      {"it_IT", "es_ES", "en_US", "it", "it_IT"},
      {"C", "es_ES", "en_US", "", ""},
      {"fr", "", "", "fr", ""},
      {"FR_fr", "", "", "fr", "fr_FR"},
      {"ast_ES.UTF-8", "", "", "ast", "ast_ES"},
      {"es_419.UTF-8", "", "", "es", ""},
      {"x", "", "", "", ""},
      {"f1_FR", "", "", "", ""},
  };
  for (const LanguageCase& c : cases) {
    const LanguageIdentifiers ids = LanguageIdentifiersFrom(c.LcAll, c.LcMessages, c.Lang);
    EXPECT_EQ(ids.Short, c.ShortId) << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
    EXPECT_EQ(ids.Full, c.FullId) << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
  }
}

TEST(LanguageIdentifiers, StartUpFillsThemFromTheEnvironmentAndShutDownClearsThem) {
  {
    const test::ScopedEnvironment locale(
        {{"LC_ALL", std::nullopt}, {"LC_MESSAGES", "pt_PT.UTF-8"}, {"LANG", "de_DE.UTF-8"}});
    StartUpLanguage();
  }
  EXPECT_EQ(ShortLanguageIdentifier(), "pt");
  EXPECT_EQ(FullLanguageIdentifier(), "pt_PT");
  ShutDownLanguage();
  EXPECT_EQ(ShortLanguageIdentifier(), "");
  EXPECT_EQ(FullLanguageIdentifier(), "");
}

}  // namespace
}  // namespace velmora
