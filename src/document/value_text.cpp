#include "document/value_text.h"

#include "base/quoted_text.h"

namespace velmora {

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
      return "the text " + QuotedText(value.Text());
    case DocKind::Object:
      return "an object";
    case DocKind::Array:
      break;
  }
  return "an array";
}

}  // namespace velmora
