#include "ui/log_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(WholePagesInside, OnlyPagesThatStartAndEndInsideTheRange) {
  constexpr std::size_t Page = 4096;
  struct Case {
    std::uintptr_t Start;
    std::size_t Size;
    std::uintptr_t First;
    std::size_t Bytes;
  };
  const Case cases[] = {
      {0x10000, 2 * Page, 0x10000, 2 * Page},      // aligned at both ends
      {0x10000, 2 * Page - 1, 0x10000, Page},      // the last page one byte short
      {0x10001, 2 * Page, 0x11000, Page},          // the first page one byte short
      {0x10001, 2 * Page - 2, 0, 0},               // a page's worth, across two pages
      {0x10000, Page, 0x10000, Page},              // exactly one page
      {0x10800, Page, 0, 0},                       // one page's size, straddling two
      {0x10000, 0, 0, 0},                          // nothing
      {0x10FFF, 1, 0, 0},                          // the last byte of a page
      {0x10FFF, 2 * Page + 1, 0x11000, 2 * Page},  // from a page's last byte to a page end
  };
  for (const Case& c : cases) {
    const WholePages pages = WholePagesInside(c.Start, c.Size, Page);
    EXPECT_EQ(pages.Bytes, c.Bytes) << std::hex << c.Start << " + " << c.Size;
    if (c.Bytes > 0) {
      EXPECT_EQ(pages.First, c.First) << std::hex << c.Start << " + " << c.Size;
    }
  }
}

TEST(ReleaseReadMemory, LeavesTheBytesAroundTheRangeAsTheyWere) {
  constexpr std::size_t Page = 4096;
  constexpr std::size_t Margin = 100;
  std::vector<char> buffer(80 * Page, 'x');
  // From 100 bytes after a page boundary to 100 bytes before one: the pages at both ends hold
  // bytes outside the range.
  const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
  char* const begin =
      buffer.data() + ((address + Page - 1) / Page * Page - address) + Page + Margin;
  const std::size_t length = 64 * Page - 2 * Margin;
  ReleaseReadMemory(begin, length);
  EXPECT_EQ(std::string(begin - Margin, Margin), std::string(Margin, 'x'));
  EXPECT_EQ(std::string(begin + length, Margin), std::string(Margin, 'x'));
}

}  // namespace
}  // namespace velmora
