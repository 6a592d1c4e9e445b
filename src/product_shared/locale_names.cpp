#include "product_shared/locale_names.h"

#include "base/ascii_text.h"

namespace velmora {

LanguageIdentifiers LanguageIdentifiersFromAbbreviations(std::string_view language,
                                                         std::string_view country) {
  LanguageIdentifiers result;
  for (const char c : language.substr(0, 2)) {
    result.Short += AsciiLower(c);
  }
  if (!country.empty()) {
    // The first two letters of Portugal's abbreviation would name Puerto Rico.
    result.Full = result.Short + "_" + std::string(country == "PRT" ? "PT" : country.substr(0, 2));
  }
  return result;
}

}  // namespace velmora
