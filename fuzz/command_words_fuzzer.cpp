// Feeds arbitrary command lines to the word splitter: it must never crash, and what it returns
// must be consistent: no word holds a zero byte, and a line without quotes or backslashes
// splits exactly at its blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exec/command_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto words = velmora::SplitCommandWords(line);
  if (!words) {
    return 0;
  }
  std::size_t plainCount = 0;
  bool plain = line.find_first_of("'\"\\") == std::string_view::npos;
  bool inWord = false;
  for (const char c : line) {
    // A carriage return is an ordinary character.
    const bool blank = c == ' ' || c == '\t' || c == '\n';
    if (!blank && !inWord) {
      ++plainCount;
    }
    inWord = !blank;
  }
  for (const auto& word : *words) {
    if (word.find('\0') != std::string::npos) {
      std::abort();
    }
  }
  if (plain && words->size() != plainCount) {
    std::abort();
  }
  return 0;
}
