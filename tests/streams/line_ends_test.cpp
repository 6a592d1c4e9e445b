#include "streams/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(LineEnds, EveryLfEndsWithCrLfOnceAndLoneCrsStay) {
  struct Case {
    std::string Text;
    std::string Ended;
  };
  const Case cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"\n", "\r\n"},
      {"[1/3] a\n[2/3] b\n", "[1/3] a\r\n[2/3] b\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"kept\r\n", "kept\r\n"},
      {"mixed\r\nthen\n", "mixed\r\nthen\r\n"},
      // A status line's CR rewinds it; a CR before a CR LF ends nothing more.
      {"  \rstatus\r", "  \rstatus\r"},
      {"a\r\r\n", "a\r\r\n"},
      {"\n\r\n\r", "\r\n\r\n\r"},
      {std::string("nul\0\n", 5), std::string("nul\0\r\n", 6)},
      {"caf\xc3\xa9\n", "caf\xc3\xa9\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithCrLfLineEnds(c.Text), c.Ended) << testing::PrintToString(c.Text);
  }
}

// A stream that writes the CR and the LF of one line end apart.
TEST(LineEnds, ACrLfSplitAcrossTwoWritesStaysOne) {
  EXPECT_EQ(WithCrLfLineEnds("\n", true), "\n");
  EXPECT_EQ(WithCrLfLineEnds("\nnext\n", true), "\nnext\r\n");
  EXPECT_EQ(WithCrLfLineEnds("\n", false), "\r\n");
}

TEST(LineEnds, EveryCrLfBecomesLfAndLoneCrsStay) {
  struct Case {
    std::string Text;
    std::string Ended;
  };
  const Case cases[] = {
      {"", ""},
      {"System error, (OS Code 2):\r\nNo such file", "System error, (OS Code 2):\nNo such file"},
      {"a\r\n\r\nb\n", "a\n\nb\n"},
      {"  \rstatus\r", "  \rstatus\r"},
      {"a\r\r\n", "a\r\n"},
      {"end\r", "end\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithLfLineEnds(c.Text), c.Ended) << testing::PrintToString(c.Text);
  }
}

}  // namespace
}  // namespace velmora
