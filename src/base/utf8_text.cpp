#include "base/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace velmora {
namespace {

struct CodeWidth {
  char32_t First;
  char32_t Last;
  std::uint8_t Columns;
};

// The code points that do not take one column, in order: marks drawn on the character before
// them and characters that take no room (0), East Asian wide and fullwidth characters and the
// emoji shown in two columns (2).
constexpr std::array CodeWidths{
    CodeWidth{0x0300, 0x036F, 0},   CodeWidth{0x0483, 0x0489, 0},   CodeWidth{0x0591, 0x05BD, 0},
    CodeWidth{0x0610, 0x061A, 0},   CodeWidth{0x064B, 0x065F, 0},   CodeWidth{0x0670, 0x0670, 0},
    CodeWidth{0x06D6, 0x06DC, 0},   CodeWidth{0x0E31, 0x0E31, 0},   CodeWidth{0x0E34, 0x0E3A, 0},
    CodeWidth{0x0E47, 0x0E4E, 0},   CodeWidth{0x1100, 0x115F, 2},   CodeWidth{0x1AB0, 0x1AFF, 0},
    CodeWidth{0x1DC0, 0x1DFF, 0},   CodeWidth{0x200B, 0x200F, 0},   CodeWidth{0x202A, 0x202E, 0},
    CodeWidth{0x2060, 0x2064, 0},   CodeWidth{0x20D0, 0x20FF, 0},   CodeWidth{0x231A, 0x231B, 2},
    CodeWidth{0x2329, 0x232A, 2},   CodeWidth{0x23E9, 0x23EC, 2},   CodeWidth{0x23F0, 0x23F0, 2},
    CodeWidth{0x23F3, 0x23F3, 2},   CodeWidth{0x25FD, 0x25FE, 2},   CodeWidth{0x2614, 0x2615, 2},
    CodeWidth{0x2648, 0x2653, 2},   CodeWidth{0x267F, 0x267F, 2},   CodeWidth{0x2693, 0x2693, 2},
    CodeWidth{0x26A1, 0x26A1, 2},   CodeWidth{0x26AA, 0x26AB, 2},   CodeWidth{0x26BD, 0x26BE, 2},
    CodeWidth{0x26C4, 0x26C5, 2},   CodeWidth{0x26CE, 0x26CE, 2},   CodeWidth{0x26D4, 0x26D4, 2},
    CodeWidth{0x26EA, 0x26EA, 2},   CodeWidth{0x26F2, 0x26F3, 2},   CodeWidth{0x26F5, 0x26F5, 2},
    CodeWidth{0x26FA, 0x26FA, 2},   CodeWidth{0x26FD, 0x26FD, 2},   CodeWidth{0x2705, 0x2705, 2},
    CodeWidth{0x270A, 0x270B, 2},   CodeWidth{0x2728, 0x2728, 2},   CodeWidth{0x274C, 0x274C, 2},
    CodeWidth{0x274E, 0x274E, 2},   CodeWidth{0x2753, 0x2755, 2},   CodeWidth{0x2757, 0x2757, 2},
    CodeWidth{0x2795, 0x2797, 2},   CodeWidth{0x27B0, 0x27B0, 2},   CodeWidth{0x27BF, 0x27BF, 2},
    CodeWidth{0x2B1B, 0x2B1C, 2},   CodeWidth{0x2B50, 0x2B50, 2},   CodeWidth{0x2B55, 0x2B55, 2},
    CodeWidth{0x2E80, 0x303E, 2},   CodeWidth{0x3041, 0x33FF, 2},   CodeWidth{0x3400, 0x4DBF, 2},
    CodeWidth{0x4E00, 0x9FFF, 2},   CodeWidth{0xA000, 0xA4CF, 2},   CodeWidth{0xA960, 0xA97F, 2},
    CodeWidth{0xAC00, 0xD7A3, 2},   CodeWidth{0xF900, 0xFAFF, 2},   CodeWidth{0xFE00, 0xFE0F, 0},
    CodeWidth{0xFE10, 0xFE19, 2},   CodeWidth{0xFE20, 0xFE2F, 0},   CodeWidth{0xFE30, 0xFE6F, 2},
    CodeWidth{0xFEFF, 0xFEFF, 0},   CodeWidth{0xFF00, 0xFF60, 2},   CodeWidth{0xFFE0, 0xFFE6, 2},
    CodeWidth{0x1B000, 0x1B2FF, 2}, CodeWidth{0x1F004, 0x1F004, 2}, CodeWidth{0x1F0CF, 0x1F0CF, 2},
    CodeWidth{0x1F18E, 0x1F18E, 2}, CodeWidth{0x1F191, 0x1F19A, 2}, CodeWidth{0x1F200, 0x1F202, 2},
    CodeWidth{0x1F210, 0x1F23B, 2}, CodeWidth{0x1F240, 0x1F248, 2}, CodeWidth{0x1F250, 0x1F251, 2},
    CodeWidth{0x1F300, 0x1F64F, 2}, CodeWidth{0x1F680, 0x1F6FF, 2}, CodeWidth{0x1F900, 0x1F9FF, 2},
    CodeWidth{0x1FA70, 0x1FAFF, 2}, CodeWidth{0x20000, 0x2FFFD, 2}, CodeWidth{0x30000, 0x3FFFD, 2},
    CodeWidth{0xE0100, 0xE01EF, 0},
};

std::size_t CodePointColumns(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
    return 0;
  }
  const auto after = std::upper_bound(CodeWidths.begin(), CodeWidths.end(), code,
                                      [](char32_t c, const CodeWidth& w) { return c < w.First; });
  if (after == CodeWidths.begin() || code > std::prev(after)->Last) {
    return 1;
  }
  return std::prev(after)->Columns;
}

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

Utf8Cell CellAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80U) {
    return {.Length = 1, .Columns = CodePointColumns(lead)};
  }
  const Utf8Sequence sequence = NonAsciiSequenceAt(bytes, at);
  if (!sequence.Valid) {
    return {.Length = sequence.Length, .Columns = 1};
  }
  // The lead's payload bits: 5, 4 or 3 for sequences of 2, 3 or 4 bytes.
  auto code = static_cast<char32_t>(lead & (0x7FU >> sequence.Length));
  for (std::size_t i = 1; i < sequence.Length; ++i) {
    code = (code << 6U) | (static_cast<unsigned char>(bytes[at + i]) & 0x3FU);
  }
  return {.Length = sequence.Length, .Columns = CodePointColumns(code)};
}

std::size_t Utf8Columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Cell cell = CellAt(text, at);
    columns += cell.Columns;
    at += cell.Length;
  }
  return columns;
}

std::size_t CharacterStart(std::string_view text, std::size_t offset) {
  for (std::size_t skipped = 0;
       skipped < MaxContinuationBytes && offset < text.size() && IsContinuationByte(text[offset]);
       ++skipped) {
    ++offset;
  }
  return offset;
}

bool KeepEnd(std::string& text, std::size_t kept) {
  constexpr std::size_t Over = MaxContinuationBytes + 1;
  // Without 2 * kept, which a limit of "everything" would overflow.
  if (text.size() <= kept || text.size() - kept <= kept + Over) {
    return false;
  }
  text.erase(0, text.size() - kept - Over);
  return true;
}

}  // namespace velmora
