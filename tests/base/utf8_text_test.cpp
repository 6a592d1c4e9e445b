#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

TEST(IsContinuationByte, OnlyTheBytesFrom0x80To0xBF) {
  const std::pair<char, bool> cases[] = {
      {'\x00', false}, {'\x7F', false}, {'\x80', true},  {'\xA9', true},
      {'\xBF', true},  {'\xC0', false}, {'\xE2', false}, {'\xFF', false},
  };
  for (const auto& [byte, continuation] : cases) {
    EXPECT_EQ(IsContinuationByte(byte), continuation)
        << static_cast<int>(static_cast<unsigned char>(byte));
  }
}

// Cut once over twice the end kept, to the end and four bytes; "everything" never cuts.
TEST(KeepEnd, CutsOnceOverTwiceTheKeptEndToItAndFourBytes) {
  struct Case {
    std::size_t Size;
    std::size_t Kept;
    std::size_t After;  // the size after, or Size when nothing is cut
  };
  const Case cases[] = {
      {24, 10, 24},
      {25, 10, 14},
      {4, 0, 4},
      {5, 0, 4},
      {100, std::numeric_limits<std::size_t>::max(), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    std::string text;
    for (std::size_t i = 0; i < c.Size; ++i) {
      text += static_cast<char>('a' + i % 26);
    }
    const std::string before = text;
    EXPECT_EQ(KeepEnd(text, c.Kept), c.After != c.Size);
    EXPECT_EQ(text, before.substr(c.Size - c.After));
  }
}

// As a terminal draws them: wide CJK and emoji take two columns, combining marks and
// zero-width characters none, an invalid subpart one (its U+FFFD).
TEST(Utf8Columns, CountsTheColumnsATerminalGives) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9t\xC3\xA9", 3},         // été, precomposed
      {"e\xCC\x81t\xC3\xA9", 3},        // e and a combining acute accent
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},  // 日本
      {"\xED\x95\x9C", 2},              // 한
      {"\xEF\xBC\xA1", 2},              // fullwidth A
      {"\xF0\x9F\x98\x80", 2},          // an emoji
      {"\xF0\xA0\x80\x80", 2},          // a CJK ideograph beyond the BMP
      {"a\xE2\x80\x8B"
       "b",
       2},                  // a zero-width space between
      {"\xE2\x82\xAC", 1},  // the euro sign
      {"\xE2\x80\xA6", 1},  // the ellipsis
      {"\xFF\xC3", 2},      // two invalid subparts
      {"\xE6\x97", 1},      // a wide character cut short
      {"a\tb", 2},          // a control character
  };
  for (const auto& [text, columns] : cases) {
    EXPECT_EQ(Utf8Columns(text), columns) << text;
  }
}

}  // namespace
}  // namespace velmora
