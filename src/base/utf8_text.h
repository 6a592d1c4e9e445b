// UTF-8 for texts that must be valid: a child's output taken byte for byte may hold anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// `bytes` with its valid UTF-8 kept and each maximal invalid subpart (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a code point above U+10FFFF)
// replaced by U+FFFD, as the Unicode standard recommends.
std::string RepairUtf8(std::string_view bytes);

// What starts at `bytes[at]`, a byte of 0x80 or above: a valid sequence of `Length` bytes, or
// an invalid subpart of `Length` bytes that one U+FFFD replaces (the maximal one, as for
// RepairUtf8).
struct Utf8Sequence {
  std::size_t Length = 1;
  bool Valid = false;
};
Utf8Sequence NonAsciiSequenceAt(std::string_view bytes, std::size_t at);

inline constexpr std::string_view Utf8Replacement = "\xEF\xBF\xBD";

// Whether `byte` is one of the 10xxxxxx bytes that follow a sequence's lead byte.
constexpr bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The offset at or after `offset` that does not fall on a continuation byte, skipping at most
// the three that can follow a lead byte: where a text cut at `offset` starts a character.
std::size_t CharacterStart(std::string_view text, std::size_t offset);

// For a text that keeps only its end: once `text` holds more than twice `kept` bytes (so that a
// growing text is trimmed now and then, not at every append), cuts it to its last `kept` bytes
// and four more, so that a character cut at the start can be passed over (CharacterStart).
// Returns whether it cut.
bool KeepEnd(std::string& text, std::size_t kept);

// The columns a terminal gives the character that starts at `bytes[at]`, and its length in
// bytes: 2 for East Asian wide and fullwidth characters and most emoji, 0 for combining marks,
// zero-width characters and control characters, 1 for everything else (an invalid subpart
// included, which a terminal shows as one U+FFFD).
struct Utf8Cell {
  std::size_t Length = 1;
  std::size_t Columns = 1;
};
Utf8Cell CellAt(std::string_view bytes, std::size_t at);

// The columns of the whole text, as CellAt counts them.
std::size_t Utf8Columns(std::string_view text);

}  // namespace velmora
