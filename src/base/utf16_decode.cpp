#include "base/utf16_decode.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

namespace {

std::uint32_t UnitAt(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8U);
}

void AppendUtf8(std::uint32_t codePoint, std::string& out) {
  if (codePoint < 0x80U) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800U) {
    out.push_back(static_cast<char>(0xC0U | (codePoint >> 6U)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  } else if (codePoint < 0x10000U) {
    out.push_back(static_cast<char>(0xE0U | (codePoint >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (codePoint >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  }
}

}  // namespace

bool DecodeUtf16Le(std::string_view bytes, std::string& utf8, std::size_t& errorOffset) {
  utf8.clear();
  if (bytes.size() % 2 != 0) {
    errorOffset = bytes.size() - 1;
    return false;
  }
  // Most documents are ASCII: one UTF-8 byte per code unit.
  utf8.reserve(bytes.size() / 2);
  for (std::size_t offset = 0; offset < bytes.size(); offset += 2) {
    const std::uint32_t unit = UnitAt(bytes, offset);
    if (unit < 0xD800U || unit > 0xDFFFU) {
      AppendUtf8(unit, utf8);
      continue;
    }
    const bool isHigh = unit < 0xDC00U;
    const bool lowFollows = offset + 3 < bytes.size() && UnitAt(bytes, offset + 2) >= 0xDC00U &&
                            UnitAt(bytes, offset + 2) <= 0xDFFFU;
    if (!isHigh || !lowFollows) {
      errorOffset = offset;
      return false;
    }
    const std::uint32_t low = UnitAt(bytes, offset + 2);
    AppendUtf8(0x10000U + ((unit - 0xD800U) << 10U) + (low - 0xDC00U), utf8);
    offset += 2;
  }
  return true;
}

}  // namespace velmora
