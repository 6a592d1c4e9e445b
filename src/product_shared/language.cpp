#include "product_shared/language.h"

#include <algorithm>

namespace velmora {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string AsciiCase(std::string_view text, bool upper) {
  std::string result(text);
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

bool AllLetters(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsAsciiLetter);
}

LanguageIdentifiers& Stored() {
  static LanguageIdentifiers stored;
  return stored;
}

}  // namespace

LanguageIdentifiers LanguageIdentifiersFrom(std::string_view lcAll, std::string_view lcMessages,
                                            std::string_view lang) {
  const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  const std::string_view country =
      underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1);
  // "C" and "POSIX" fail the length test like any other name that is no language code.
  if (language.size() < 2 || language.size() > 3 || !AllLetters(language)) {
    return {};
  }
  LanguageIdentifiers result;
  result.Short = AsciiCase(language, false);
  if (country.size() == 2 && AllLetters(country)) {
    result.Full = result.Short + "_" + AsciiCase(country, true);
  }
  return result;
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
