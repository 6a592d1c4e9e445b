#include "system/locale_names.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LanguageIdentifiers, FromTheAbbreviatedLocaleNames) {
  struct Case {
    std::string_view language;
    std::string_view country;
    std::string_view shortId;
    std::string_view fullId;
  };
  const Case cases[] = {
      {"FRA", "FRA", "fr", "fr_FR"}, {"ENU", "USA", "en", "en_US"},
      {"DEU", "CHE", "de", "de_CH"}, {"PTG", "PRT", "pt", "pt_PT"},
      {"PTB", "BRA", "pt", "pt_BR"}, {"ENU", "PRI", "en", "en_PR"},
      {"FRA", "", "fr", ""},         {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const LanguageIdentifiers ids = LanguageIdentifiersFromAbbreviations(c.language, c.country);
    EXPECT_EQ(ids.Short, c.shortId) << c.language << "/" << c.country;
    EXPECT_EQ(ids.Full, c.fullId) << c.language << "/" << c.country;
  }
}

}  // namespace
}  // namespace velmora
