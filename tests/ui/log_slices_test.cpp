#include "ui/log_slices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Breaks = LogSlices::Breaks;
constexpr std::size_t Slice = LogSlices::SliceBytes;
const std::string Fffd = "\xEF\xBF\xBD";
const std::string Separator = "\xE2\x80\xA8";

// Every slice the lines give, in order.
std::vector<std::string> SlicesOf(const std::vector<std::string>& lines, Breaks breaks) {
  LogSlices slices(breaks);
  for (const std::string& line : lines) {
    slices.Append(line);
  }
  std::vector<std::string> taken;
  while (slices.Pending()) {
    taken.emplace_back(slices.Next());
  }
  return taken;
}

std::string Joined(const std::vector<std::string>& slices) {
  std::string text;
  for (const std::string& slice : slices) {
    text += slice;
  }
  return text;
}

TEST(LogSliceEnd, NeverInsideACharacterOrACrLfPair) {
  struct Case {
    const char* Name;
    std::string Text;
    std::size_t Begin;
    std::size_t Max;
    std::size_t End;
  };
  const std::vector<Case> cases = {
      {"ShortTextWhole", "abc", 0, 8, 3},
      {"PlainCutAtTheLimit", "abcdef", 1, 3, 4},
      {"TwoByteCharacterKeptWhole", "ab\xC3\xA9z", 0, 3, 2},
      {"FourByteCharacterKeptWhole", "a\xF0\x9F\x98\x80z", 0, 3, 1},
      {"CrLfKeptTogether", "ab\r\ncd", 0, 3, 2},
      {"LoneCrMayEndASlice", "ab\rcd", 0, 3, 3},
      // Continuation bytes without a lead: no character to keep whole, the limit stands.
      {"StrayContinuationsCutAtTheLimit", "a\x80\x80\x80\x80\x80", 0, 5, 5},
      // A slice never ends where it began, so a caller always moves on.
      {"AlwaysMovesOn", "\xC3\xA9\xC3\xA9", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LogSliceEnd(c.Text, c.Begin, c.Max), c.End);
  }
}

TEST(LogSlices, TextBreaksAndRepairs) {
  struct Case {
    const char* Name;
    std::vector<std::string> Lines;
    LogSlices::Breaks Breaks;
    std::string Shown;
  };
  const std::vector<Case> cases = {
      {"LinesJoinedByLf", {"one", "two", ""}, Breaks::Lf, "one\ntwo\n"},
      {"CrLfInsideALineIsABreak", {"a\r\nb\nc"}, Breaks::Lf, "a\nb\nc"},
      {"LoneCrStays", {"a\rb"}, Breaks::Lf, "a\rb"},
      {"CrLfBreaks", {"a\r\nb", "c"}, Breaks::CrLf, "a\r\nb\r\nc"},
      {"ParagraphsSeparateLinesInside",
       {"a", "b\nc"},
       Breaks::Paragraphs,
       "a" + Separator + "b" + Separator + "c"},
      {"InvalidBytesReplaced",
       {"a\xFF\xC3(\xED\xA0\x80z"},
       Breaks::Lf,
       "a" + Fffd + Fffd + "(" + Fffd + Fffd + Fffd + "z"},
      {"CutSequenceAtTheEndReplacedOnce", {"a\xE2\x82"}, Breaks::Lf, "a" + Fffd},
      {"ValidTextKept",
       {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
       Breaks::Lf,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Joined(SlicesOf(c.Lines, c.Breaks)), c.Shown);
  }
}

// A large output comes in bounded slices that together are the whole text, each ending on a
// character and none splitting a CR LF pair; short lines share a slice.
TEST(LogSlices, LargeLineInBoundedSlices) {
  std::string big;
  while (big.size() < 3 * Slice + 100) {
    big += "\xC3\xA9\r\n";
  }
  const std::vector<std::string> slices = SlicesOf({"head", "tail", big, "x"}, Breaks::Lf);
  ASSERT_EQ(slices.size(), 5U);
  EXPECT_EQ(slices[0], "head\ntail");
  for (const std::string& slice : slices) {
    EXPECT_LE(slice.size(), Slice + 1);
    EXPECT_EQ(slice.find(Fffd), std::string::npos);
    EXPECT_NE(slice.back(), '\r');
  }
  std::string expected = "head\ntail\n";
  for (std::size_t at = 0; at < big.size(); at += 4) {
    expected += "\xC3\xA9\n";
  }
  EXPECT_EQ(Joined(slices), expected + "\nx");
}

// Invalid bytes across a slice's end: each slice is repaired on its own, and a cut sequence is
// never made up of the two sides.
TEST(LogSlices, EachSliceRepairedOnItsOwn) {
  std::string line(Slice - 1, 'a');
  line += "\xE2\x82\xAC";  // the euro sign over the slice's end goes whole into the next
  const std::vector<std::string> slices = SlicesOf({line}, Breaks::Lf);
  ASSERT_EQ(slices.size(), 2U);
  EXPECT_EQ(slices[0], std::string(Slice - 1, 'a'));
  EXPECT_EQ(slices[1], "\xE2\x82\xAC");
}

TEST(LogSlices, ParagraphsGroupLinesAndCutLongOnes) {
  // LinesPerBlock lines make one paragraph; the next starts after a '\n'.
  std::vector<std::string> lines(LogSlices::LinesPerBlock + 1, "l");
  std::string grouped = Joined(SlicesOf(lines, Breaks::Paragraphs));
  std::string expected;
  for (int i = 0; i < LogSlices::LinesPerBlock; ++i) {
    expected += (i == 0 ? "" : Separator) + "l";
  }
  EXPECT_EQ(grouped, expected + "\nl");

  // A long line is cut every MaxBlockChars UTF-16 units, never inside a character: a character
  // of two units that reaches the limit stays whole and the cut comes after it.
  std::string line(LogSlices::MaxBlockChars - 1, 'a');
  line += "\xF0\x9F\x98\x80";
  line += std::string(LogSlices::MaxBlockChars, 'b');
  grouped = Joined(SlicesOf({line}, Breaks::Paragraphs));
  EXPECT_EQ(grouped, std::string(LogSlices::MaxBlockChars - 1, 'a') + "\xF0\x9F\x98\x80" + "\n" +
                         std::string(LogSlices::MaxBlockChars, 'b'));

  // Counts carry across lines and slices: a full paragraph ends at the next line break.
  grouped = Joined(SlicesOf({std::string(LogSlices::MaxBlockChars, 'c'), "d"}, Breaks::Paragraphs));
  EXPECT_EQ(grouped, std::string(LogSlices::MaxBlockChars, 'c') + "\nd");
}

TEST(LogSlices, ClearDropsWaitingLinesAndStartsAfresh) {
  LogSlices slices(Breaks::Lf);
  EXPECT_FALSE(slices.Append("old"));
  EXPECT_EQ(slices.Next(), "old");
  slices.Append("dropped");
  slices.Clear();
  EXPECT_FALSE(slices.Pending());
  EXPECT_EQ(slices.Next(), "");
  EXPECT_TRUE(slices.Append(std::string(Slice, 'n')));
  EXPECT_EQ(slices.Next().substr(0, 1), "n");  // no break before the first line
}

// A control that holds only the newest text skips the rest: whole lines go first, then the head
// of a longer line up to a break inside it, or up to a character's start in a line too long to
// keep whole.
TEST(LogSlices, DropOldestKeepsOnlyTheNewestWaitingText) {
  struct Case {
    const char* Name;
    std::vector<std::string> Lines;
    std::size_t Keep;
    bool Dropped;
    std::string Shown;  // what the slices give after the drop
  };
  const std::vector<Case> cases = {
      {"NothingToDrop", {"aaaa", "bbbb"}, 8, false, "aaaa\nbbbb"},
      {"WholeOldestLinesGo", {"aaaa", "bbbb", "cccc"}, 8, true, "\nbbbb\ncccc"},
      {"HeadOfALineUpToABreak", {"aaaa", "ab\ncd\nef"}, 4, true, "\nef"},
      {"NoBreakInReachCutsBetweenCharacters",
       {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
       3,
       true,
       "\n\xC3\xA9"},
      {"CrLfStaysWhole", {"ab\r\ncd"}, 3, true, "\ncd"},
      {"ALineWithNoBreakInReachGoesWhole", {"aaaa", "bbbb"}, 6, true, "\nbbbb"},
      {"EverythingGoes", {"aaaa", "bbbb"}, 0, true, ""},
      {"ABreakAtTheVeryEndTakesTheLine", {"aaaa", "xx\n"}, 1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LogSlices slices(Breaks::Lf);
    std::size_t total = 0;
    for (const std::string& line : c.Lines) {
      slices.Append(line);
      total += line.size();
    }
    EXPECT_EQ(slices.PendingBytes(), total);
    EXPECT_EQ(slices.DropOldest(c.Keep), c.Dropped);
    EXPECT_LE(slices.PendingBytes(), c.Keep);
    std::string shown;
    while (slices.Pending()) {
      shown += slices.Next();
    }
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(slices.PendingBytes(), 0U);
  }
}

// A long line partly shown, then cut: the rest starts a line of its own; the slice size is the
// caller's.
TEST(LogSlices, DropOldestInsideALinePartlyShown) {
  LogSlices slices(Breaks::CrLf, 4);
  slices.Append("0123456789");
  EXPECT_EQ(slices.Next(), "0123");
  EXPECT_EQ(slices.PendingBytes(), 6U);
  EXPECT_TRUE(slices.DropOldest(2));
  EXPECT_EQ(slices.PendingBytes(), 2U);
  EXPECT_EQ(slices.Next(), "\r\n89");
  slices.Append("next");
  EXPECT_EQ(slices.Next(), "\r\nnext");
}

}  // namespace
}  // namespace velmora
