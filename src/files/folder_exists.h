// Whether a path names a folder that exists, for the checks made before a command starts in
// it. Never raises.
#pragma once

#include <string>

namespace velmora {

// True when `path` (UTF-8; relative to the current folder unless absolute) is a folder that
// exists now, following links; false for anything else, a zero byte in the path included.
bool FolderExists(const std::string& path);

}  // namespace velmora
