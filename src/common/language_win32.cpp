#include <windows.h>

#include <array>

#include "common/language.h"
#include "common/locale_names.h"

namespace velmora {
namespace {

LanguageIdentifiers& Stored() {
  static LanguageIdentifiers stored;
  return stored;
}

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

void StartUpLanguage() {
  Stored() = UserLanguageIdentifiers();
}

void ShutDownLanguage() noexcept {
  Stored().Short.clear();
  Stored().Full.clear();
}

const std::string& ShortLanguageIdentifier() noexcept {
  return Stored().Short;
}
const std::string& FullLanguageIdentifier() noexcept {
  return Stored().Full;
}

}  // namespace velmora
