// The word splitting's own rules, the same on every platform; command_words_posix_test.cpp
// also holds it against the shell.
#include "exec/command_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using Words = std::vector<std::string>;

// Where a shell would do more than split: nothing is expanded, a line feed only separates
// words, and # starts no comment.
TEST(SplitCommandWords, ExpandsNothingAndEndsNoCommand) {
  const std::vector<std::pair<std::string, Words>> cases = {
      {"$HOME *.txt | > out ; && ~", {"$HOME", "*.txt", "|", ">", "out", ";", "&&", "~"}},
      {"\"$HOME\" `id` $(id)", {"$HOME", "`id`", "$(id)"}},
      {"a\nb", {"a", "b"}},
      {"#x y # z", {"#x", "y", "#", "z"}},
  };
  for (const auto& [line, words] : cases) {
    EXPECT_EQ(SplitCommandWords(line), std::optional<Words>(words)) << line;
  }
}

TEST(SplitCommandWords, RejectsUnclosedQuotesDanglingEscapesAndZeroBytes) {
  const std::vector<std::string> bad = {
      "\\",
      "a\\",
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
