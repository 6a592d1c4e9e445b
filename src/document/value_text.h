// How a document's values are named in a line: "the number 2", quoted texts
// (base/quoted_text.h).
#pragma once

#include <string>
#include <string_view>

#include "base/quoted_text.h"
#include "document/task_document.h"

namespace velmora {

// What a value is: "the text "yes"", "the number 2", "the Boolean true", "null", "an object",
// "an array", "nothing".
std::string ValueText(const DocNode& value);

}  // namespace velmora
