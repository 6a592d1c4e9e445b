// The user's language identifiers from a locale's three-letter abbreviated names, the form in
// which Windows reports them (FRA for the language French, FRA for the country France).
#pragma once

#include <string_view>

#include "product_shared/language.h"

namespace velmora {

// Short: the first two letters of `language` in lower case. Full: the short identifier, "_"
// and the first two letters of `country`, except that PRT (Portugal) gives PT. An empty name
// counts as not available: no language gives an empty short identifier, no country an empty
// full one.
LanguageIdentifiers LanguageIdentifiersFromAbbreviations(std::string_view language,
                                                         std::string_view country);

}  // namespace velmora
