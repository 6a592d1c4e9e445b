#include <windows.h>

#include <array>

#include "product_shared/language.h"
#include "product_shared/locale_names.h"

namespace velmora {
namespace {

// The locale's value of `type` (a three-letter name and its NUL); empty when not available.
std::string LocaleText(LCID locale, LCTYPE type) {
  std::array<char, 16> buffer{};
  const int length = GetLocaleInfoA(locale, type, buffer.data(), static_cast<int>(buffer.size()));
  return length > 1 ? std::string(buffer.data(), static_cast<std::size_t>(length - 1))
                    : std::string();
}

}  // namespace

LanguageIdentifiers UserLanguageIdentifiers() {
  const LCID locale = GetUserDefaultLCID();
  return LanguageIdentifiersFromAbbreviations(LocaleText(locale, LOCALE_SABBREVLANGNAME),
                                              LocaleText(locale, LOCALE_SABBREVCTRYNAME));
}

}  // namespace velmora
