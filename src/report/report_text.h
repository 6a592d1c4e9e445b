// A message of the program's own as the run report holds it, with the platform's line ends:
// the system error's text ("System error, (OS Code N):" and a line end, then the reason) is
// made with CR LF on every platform, as the log area's reader expects it; the report on POSIX
// has LF, as every other text there.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string ReportMessage(std::string_view message);

}  // namespace velmora
