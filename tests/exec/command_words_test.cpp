#include "exec/command_words.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Words = std::vector<std::string>;

struct SplitCase {
  std::string line;
  Words words;
};

TEST(SplitCommandWords, FollowsShellQuotingWithoutExpanding) {
  const std::vector<SplitCase> cases = {
      {"prog", {"prog"}},
      {"  prog   a  b  ", {"prog", "a", "b"}},
      {"a\tb\nc\rd", {"a", "b", "c", "d"}},
      {"x\fy\vz", {"x\fy\vz"}},  // only space, tab, CR and LF separate
      {"'a b' c", {"a b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {R"("a\"b")", {"a\"b"}},
      {R"("a\\b")", {"a\\b"}},
      {R"("a\$b\`c\nd")", {R"(a\$b\`c\nd)"}},  // other backslashes stay inside "..."
      {R"('a\b')", {R"(a\b)"}},
      {R"(a\ b)", {"a b"}},
      {R"(a\\b)", {"a\\b"}},
      {R"(a\"b)", {"a\"b"}},
      {"a\\\nb", {"a\nb"}},
      {"\"a\nb\"", {"a\nb"}},
      {"a''b", {"ab"}},
      {"'' \"\" x", {"", "", "x"}},
      {"a'b c'\"d e\"f", {"ab cd ef"}},
      {R"('it'\''s')", {"it's"}},
      {"\"'\" '\"'", {"'", "\""}},
      {"$HOME *.txt | > out ; && #x", {"$HOME", "*.txt", "|", ">", "out", ";", "&&", "#x"}},
      {"caf\xC3\xA9 \xFF\xFE", {"caf\xC3\xA9", "\xFF\xFE"}},
      {"", {}},
      {" \t\r\n ", {}},
  };
  for (const auto& c : cases) {
    const auto words = SplitCommandWords(c.line);
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
}

TEST(SplitCommandWords, RejectsUnclosedQuotesDanglingEscapesAndZeroBytes) {
  const std::vector<std::string> bad = {
      "\\",
      "a \"b",
      "a 'b",
      R"("abc\)",
      "prog \"",
      std::string("a\0b", 3),
      std::string("'a\0b'", 5),
  };
  for (const auto& line : bad) {
    EXPECT_FALSE(SplitCommandWords(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace velmora
