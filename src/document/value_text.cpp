#include "document/value_text.h"

#include <array>
#include <cstdio>

namespace velmora {

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20U || byte == 0x7FU) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", byte);
      quoted += escape.data();
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ValueText(const DocNode& value) {
  switch (value.Kind()) {
    case DocKind::Absent:
      return "nothing";
    case DocKind::Null:
      return "null";
    case DocKind::Boolean:
      return "the Boolean " + value.Text();
    case DocKind::Number:
      return "the number " + value.Text();
    case DocKind::Text:
      return "the text " + Quoted(value.Text());
    case DocKind::Object:
      return "an object";
    case DocKind::Array:
      break;
  }
  return "an array";
}

}  // namespace velmora
