// How a document's values are named in a line: quoted texts and "the number 2".
#pragma once

#include <string>
#include <string_view>

#include "document/task_document.h"

namespace velmora {

// A text on one line, in double quotes, with quotes, backslashes and control characters
// escaped as JSON escapes them.
std::string Quoted(std::string_view text);

// What a value is: "the text "yes"", "the number 2", "the Boolean true", "null", "an object",
// "an array", "nothing".
std::string ValueText(const DocNode& value);

}  // namespace velmora
