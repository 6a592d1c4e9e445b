#include "base/utf8_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
