// The text that --help prints: the commands, every option, the exit statuses and where the
// log goes. Plain ASCII, no line wider than 80 columns, so it reads on any terminal.
#pragma once

#include <string_view>

namespace velmora {

// The whole usage text, ending with a line end.
std::string_view UsageText();

}  // namespace velmora
