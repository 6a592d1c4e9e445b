// The product's installation base directory, worked out afresh at every call: the option
// --kespbasedir= (or /kespbasedir= on Windows), else the environment variable kespbasedir
// (name in any letter case), else the executable's folder, climbing out of a "scripts" and
// then a "dlls" sub-folder. The log set-up keeps its files in its "log" folder.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora {

// The base directory of the running program; never fails.
std::string BaseDirectory();

// The same from explicit inputs: the process arguments (element 0 is the program), the
// environment as "NAME=VALUE" entries, the executable's full path, and the separator that
// ends a directory derived from that path.
std::string BaseDirectoryFrom(std::span<const std::string> arguments,
                              std::span<const std::string> environment,
                              std::string_view executablePath, std::string_view separator);

}  // namespace velmora
