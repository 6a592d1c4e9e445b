#include "run/output_spool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// What a log shows of appends: a line break between two, CR LF read as LF.
std::string AsLogShowsIt(const std::vector<std::string>& appends) {
  std::string shown;
  for (std::size_t i = 0; i < appends.size(); ++i) {
    shown += (i == 0 ? "" : "\n");
    shown += appends[i];
  }
  std::string lf;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')) {
      lf += shown[i];
    }
  }
  return lf;
}

std::vector<std::string> Appends(const OutputSpool& spool, std::size_t longestLine) {
  std::vector<std::string> appends;
  AppendInLines(spool, longestLine,
                [&appends](std::string line) { appends.push_back(std::move(line)); });
  return appends;
}

std::string Lines(std::size_t bytes, const char* end) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "line " + std::to_string(i) + end;
  }
  return text;
}

// However the output is kept (in memory, or in the temporary file past MemoryBytes) and given
// (one piece or many), the log shows what one append of the whole shows; an output that fits
// in one piece is one append, as it always was.
TEST(OutputSpool, TheLogShowsWhatOneAppendOfTheWholeShows) {
  struct Case {
    const char* Name;
    std::string Output;
    std::size_t Appends;  // 0: more than one
  };
  for (const Case& c : {
           Case{"small", "a\nb\r\nc\n", 1},
           Case{"empty", "", 1},
           Case{"in the file, LF", Lines(OutputSpool::MemoryBytes + 3'000'000, "\n"), 0},
           Case{"in the file, CR LF", Lines(OutputSpool::MemoryBytes + 3'000'000, "\r\n"), 0},
           Case{"no final break", Lines(3'000'000, "\n") + "tail", 0},
       }) {
    OutputSpool spool;
    // In pieces of all sizes, as the readers give them.
    for (std::size_t at = 0, step = 1; at < c.Output.size(); at += step, step = step * 3 + 1) {
      spool.Append(std::string_view(c.Output).substr(at, step));
    }
    EXPECT_EQ(spool.Size(), c.Output.size()) << c.Name;
    EXPECT_FALSE(spool.Cut()) << c.Name;
    const std::vector<std::string> appends = Appends(spool, std::size_t{4} << 20U);
    EXPECT_EQ(AsLogShowsIt(appends), AsLogShowsIt({c.Output})) << c.Name;
    if (c.Appends != 0) {
      EXPECT_EQ(appends.size(), c.Appends) << c.Name;
    } else {
      EXPECT_GT(appends.size(), 1U) << c.Name;
    }
  }
}

// Of a log area's bound only the end is held; the log starts at a line's start, and the size
// counts every byte. A line longer than the longest given goes in parts, nothing lost.
TEST(OutputSpool, AKeptEndStartsAtALineAndALongLineGoesInParts) {
  const std::string output = Lines(5'000'000, "\n");
  OutputSpool kept(1'000'000);
  for (std::size_t at = 0; at < output.size(); at += 65536) {
    kept.Append(std::string_view(output).substr(at, 65536));
  }
  EXPECT_EQ(kept.Size(), output.size());
  EXPECT_TRUE(kept.Cut());
  const std::string shown = AsLogShowsIt(Appends(kept, std::size_t{4} << 20U));
  EXPECT_LE(shown.size(), 1'000'000U);
  EXPECT_GT(shown.size(), 900'000U);
  EXPECT_EQ(shown.rfind("line ", 0), 0U);
  EXPECT_TRUE(output.ends_with(shown));

  OutputSpool counted(0);
  counted.Append(output);
  EXPECT_EQ(counted.Size(), output.size());
  EXPECT_EQ(AsLogShowsIt(Appends(counted, 100)), "");

  const std::string longLine(3'000'000, 'x');
  OutputSpool whole;
  whole.Append(longLine);
  const std::vector<std::string> parts = Appends(whole, 1'000'000);
  EXPECT_EQ(parts.size(), 3U);
  std::string joined;
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), 1'000'000U);
    joined += part;
  }
  EXPECT_EQ(joined, longLine);
}

}  // namespace
}  // namespace velmora
