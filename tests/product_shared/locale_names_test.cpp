#include "product_shared/locale_names.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LanguageIdentifiers, FromTheAbbreviatedLocaleNames) {
  struct Case {
    std::string_view Language;
    std::string_view Country;
    std::string_view ShortId;
    std::string_view FullId;
  };
  const Case cases[] = {
      {"FRA", "FRA", "fr", "fr_FR"}, {"ENU", "USA", "en", "en_US"},
      {"DEU", "CHE", "de", "de_CH"}, {"PTG", "PRT", "pt", "pt_PT"},
      {"PTB", "BRA", "pt", "pt_BR"}, {"ENU", "PRI", "en", "en_PR"},
      {"FRA", "", "fr", ""},         {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const LanguageIdentifiers ids = LanguageIdentifiersFromAbbreviations(c.Language, c.Country);
    EXPECT_EQ(ids.Short, c.ShortId) << c.Language << "/" << c.Country;
    EXPECT_EQ(ids.Full, c.FullId) << c.Language << "/" << c.Country;
  }
}

}  // namespace
}  // namespace velmora
