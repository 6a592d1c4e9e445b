#include "base/utf8_text.h"

namespace velmora {
namespace {

constexpr std::size_t MaxContinuationBytes = 3;

// The bytes that may follow `lead` and how many: the second byte's range is narrower for the
// leads whose full range would allow overlong forms, surrogates or code points past U+10FFFF.
struct Sequence {
  std::size_t Length = 0;  // 0: `lead` starts no sequence
  unsigned char SecondLow = 0x80;
  unsigned char SecondHigh = 0xBF;
};

Sequence SequenceOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {};
}

}  // namespace

Utf8Sequence NonAsciiSequenceAt(std::string_view bytes, std::size_t at) {
  const Sequence sequence = SequenceOf(static_cast<unsigned char>(bytes[at]));
  // How far the bytes from `at` form the start of a valid sequence.
  std::size_t valid = sequence.Length == 0 ? 0 : 1;
  while (valid != 0 && valid < sequence.Length && at + valid < bytes.size()) {
    const auto next = static_cast<unsigned char>(bytes[at + valid]);
    const bool fits = valid == 1 ? next >= sequence.SecondLow && next <= sequence.SecondHigh
                                 : IsContinuationByte(bytes[at + valid]);
    if (!fits) {
      break;
    }
    ++valid;
  }
  if (valid != 0 && valid == sequence.Length) {
    return {.Length = valid, .Valid = true};
  }
  // A lead that starts nothing is one byte.
  return {.Length = valid == 0 ? 1 : valid, .Valid = false};
}

std::string RepairUtf8(std::string_view bytes) {
  std::string repaired;
  repaired.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80U) {
      repaired += static_cast<char>(lead);
      ++at;
      continue;
    }
    const Utf8Sequence sequence = NonAsciiSequenceAt(bytes, at);
    if (sequence.Valid) {
      repaired.append(bytes.substr(at, sequence.Length));
    } else {
      repaired += Utf8Replacement;
    }
    at += sequence.Length;
  }
  return repaired;
}

std::size_t CharacterStart(std::string_view text, std::size_t offset) {
  for (std::size_t skipped = 0;
       skipped < MaxContinuationBytes && offset < text.size() && IsContinuationByte(text[offset]);
       ++skipped) {
    ++offset;
  }
  return offset;
}

}  // namespace velmora
