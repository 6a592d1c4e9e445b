#include "base/display_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

struct DisplayCase {
  const char* Name;
  std::string Input;
  std::vector<std::string> Lines;  // the lines ended
  std::string Open;                // what stays open after them
};

struct Shown {
  std::vector<std::string> Lines;
  std::string Open;
  bool HasOpen = false;
};

// All at once, or a byte at a time: a sequence split between pieces must read the same.
Shown Display(const std::string& input, bool byteByByte) {
  DisplayLines display;
  Shown shown;
  std::string ended;
  if (byteByByte) {
    for (const char byte : input) {
      display.Feed(std::string_view(&byte, 1), ended);
    }
  } else {
    display.Feed(input, ended);
  }
  // Each ended line comes with its line end.
  for (std::size_t start = 0; start < ended.size();) {
    const std::size_t end = ended.find('\n', start);
    shown.Lines.push_back(ended.substr(start, end - start));
    start = end + 1;
  }
  shown.Open = display.Open();
  shown.HasOpen = display.HasOpen();
  return shown;
}

class DisplayLinesTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayLinesTest, ShowsWhatATerminalWouldLeaveOnTheLine) {
  const DisplayCase& c = GetParam();
  for (const bool byteByByte : {false, true}) {
    const Shown shown = Display(c.Input, byteByByte);
    EXPECT_EQ(shown.Lines, c.Lines) << (byteByByte ? "byte by byte" : "at once");
    EXPECT_EQ(shown.Open, c.Open) << (byteByByte ? "byte by byte" : "at once");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLinesTest,
    testing::Values(
        DisplayCase{"PlainLines", "one\ntwo\n", {"one", "two"}, ""},
        DisplayCase{"PartialLine", "one\ntw", {"one"}, "tw"},
        DisplayCase{"CrLfEndsALine", "one\r\ntwo\r\n", {"one", "two"}, ""},
        DisplayCase{"ProgressStaysOneLine", "10%\r20%\r100%\n", {"100%"}, ""},
        DisplayCase{"ProgressInTheMiddle", "50%\r60%", {}, "60%"},
        DisplayCase{"CrAloneKeepsTheLineUntilRewritten", "done\r", {}, "done"},
        DisplayCase{"Colours", "\x1B[1;32mgreen\x1B[0m plain\n", {"green plain"}, ""},
        DisplayCase{"EraseAfterCr", "abcdef\r\x1B[Kxy\n", {"xy"}, ""},
        DisplayCase{"CursorMoves", "a\x1B[2Ab\x1B[10;20Hc\x1B[?25l\n", {"abc"}, ""},
        DisplayCase{"TitleEndedByBell", "\x1B]0;title\x07text\n", {"text"}, ""},
        DisplayCase{"TitleEndedBySt", "\x1B]2;title\x1B\\text\n", {"text"}, ""},
        DisplayCase{"TwoByteEscapes",
                    "\x1B(Bx\x1B"
                    "7y\x1B=z\n",
                    {"xyz"},
                    ""},
        DisplayCase{"EscapeInsideAStringStartsAnother", "\x1B]0;t\x1B[31mred\n", {"red"}, ""},
        DisplayCase{"UnendedStringGivesUpAtTheLineEnd", "\x1B]0;title\nnext\n", {"", "next"}, ""},
        DisplayCase{"OtherControlsDropped",
                    std::string("a\x01\x07\x7F"
                                "b\0c\td\n",
                                10),
                    {"abc\td"},
                    ""},
        DisplayCase{"Backspace", "abx\by\n", {"aby"}, ""},
        DisplayCase{"BackspaceTakesAWholeCharacter", "a\xC3\xA9\b!\n", {"a!"}, ""},
        DisplayCase{"Utf8Kept", "caf\xC3\xA9 \xE2\x9C\x93\n", {"caf\xC3\xA9 \xE2\x9C\x93"}, ""},
        DisplayCase{"InvalidBytesKeptForTheDisplay", "\xFF\xC3\n", {"\xFF\xC3"}, ""},
        DisplayCase{"EscapeFollowedByAControl", "\x1B\nafter\n", {"", "after"}, ""}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return param.param.Name; });

TEST(DisplayLines, AnOverlongLineEndsBetweenCharacters) {
  std::string input(DisplayLines::MaxLineBytes - 1, 'x');
  input += "\xC3\xA9\xC3\xA9tail\n";
  const Shown shown = Display(input, false);
  ASSERT_EQ(shown.Lines.size(), 2U);
  EXPECT_EQ(shown.Lines[0], std::string(DisplayLines::MaxLineBytes - 1, 'x') + "\xC3\xA9");
  EXPECT_EQ(shown.Lines[1], "\xC3\xA9tail");
}

TEST(DisplayLines, AnEndlessSequenceGivesUp) {
  std::string input = "\x1B[";
  input.append(DisplayLines::MaxSequenceBytes + 1, '1');
  input += "z\n";
  const Shown shown = Display(input, false);
  ASSERT_EQ(shown.Lines.size(), 1U);
  // The parameter byte that went over the limit shows, and what followed it.
  EXPECT_EQ(shown.Lines[0], "1z");
}

TEST(DisplayLines, TakeOpenEndsTheLineAndStartsAfresh) {
  DisplayLines display;
  std::string ended;
  display.Feed("half\x1B[3", ended);
  EXPECT_TRUE(display.HasOpen());
  EXPECT_EQ(display.TakeOpen(), "half");
  EXPECT_FALSE(display.HasOpen());
  // The sequence cut short by the end is not carried into what comes next.
  display.Feed("1mnext\n", ended);
  EXPECT_EQ(ended, "1mnext\n");
}

}  // namespace
}  // namespace velmora
