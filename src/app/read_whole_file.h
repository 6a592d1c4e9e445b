// Reading a whole file into memory; the platform file holds the system calls.
#pragma once

#include <string>

namespace velmora {

// Reads the file named `fileName` (UTF-8) into `contents`. Returns 0, or the system's error
// number when the file cannot be opened or read; `contents` is then empty.
int ReadWholeFile(const std::string& fileName, std::string& contents);

}  // namespace velmora
