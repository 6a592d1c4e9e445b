// A text on one line in double quotes, as messages name a user's text: quotes, backslashes
// and control characters are escaped as JSON escapes them, so that nothing in it can break
// the line or pass for the message's own words.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string QuotedText(std::string_view text);

}  // namespace velmora
