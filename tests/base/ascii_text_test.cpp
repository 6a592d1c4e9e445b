#include "base/ascii_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace velmora {
namespace {

TEST(AsciiLower, FoldsTheTwentySixLettersOnly) {
  // The neighbours of both letter ranges, and bytes that a locale's tolower would fold.
  const std::pair<char, char> cases[] = {
      {'A', 'a'},   {'Z', 'z'},       {'M', 'm'},       {'a', 'a'},       {'z', 'z'},
      {'@', '@'},   {'[', '['},       {'`', '`'},       {'{', '{'},       {'0', '0'},
      {'\0', '\0'}, {'\xC0', '\xC0'}, {'\xC9', '\xC9'}, {'\xDE', '\xDE'}, {'\xFF', '\xFF'},
  };
  for (const auto& [given, folded] : cases) {
    EXPECT_EQ(AsciiLower(given), folded) << static_cast<int>(static_cast<unsigned char>(given));
  }
}

TEST(EqualsIgnoringAsciiCase, ComparesWholeTextsWithLettersFolded) {
  struct Case {
    std::string_view A;
    std::string_view B;
    bool Equal;
  };
  const Case cases[] = {
      {"ComSpec", "COMSPEC", true},
      {"scripts", "Scripts", true},
      {"", "", true},
      {"null", "nul", false},
      {"nul", "null", false},
      {"", "a", false},
      {"a[", "A{", false},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\xA9", false},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.A, c.B), c.Equal) << c.A << " / " << c.B;
  }
}

}  // namespace
}  // namespace velmora
