// The user's language identifiers: short ("fr") and full ("fr_FR"). On POSIX they come from
// the locale the environment names (LC_ALL, then LC_MESSAGES, then LANG, the first that is
// set); on Windows from the user's default locale.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

struct LanguageIdentifiers {
  std::string Short;
  std::string Full;
  bool operator==(const LanguageIdentifiers&) const = default;
};

// From the three environment values (empty text: not set). "C", "POSIX" and names that are
// not of the form language[_COUNTRY][.codeset][@modifier] give empty texts; without a country
// the full identifier is empty.
LanguageIdentifiers LanguageIdentifiersFrom(std::string_view lcAll, std::string_view lcMessages,
                                            std::string_view lang);

// The user's own: from the process environment on POSIX, the user's locale on Windows.
LanguageIdentifiers UserLanguageIdentifiers();

// Start-up of the shared module fills the two process-wide texts; shut-down clears them.
void StartUpLanguage();
void ShutDownLanguage() noexcept;
const std::string& ShortLanguageIdentifier() noexcept;
const std::string& FullLanguageIdentifier() noexcept;

}  // namespace velmora
