// Reading a whole file into memory, up to a limit; the platform file holds the system calls.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

// What ReadWholeFile made of the file.
struct FileReadResult {
  int Error = 0;          // the system's error number when the file cannot be opened or read
  bool TooLarge = false;  // it holds more bytes than the limit (or never ends)
  bool Succeeded() const { return Error == 0 && !TooLarge; }
};

// Reads the file named `fileName` (UTF-8) into `contents`. A file holding more than `limit`
// bytes, or one that keeps growing past it (a device such as /dev/zero, a pipe that never
// closes), is refused once the limit is passed instead of being read to the end. On any
// failure `contents` is empty.
FileReadResult ReadWholeFile(const std::string& fileName, std::string& contents, std::size_t limit);

// The same from the process's standard input, read to its end (or past the limit).
FileReadResult ReadStandardInput(std::string& contents, std::size_t limit);

// The text of FileReadResult::Error.
std::string ReadErrorText(int error);

// A limit as a message names it: "1 GiB", "64 KiB" or "100 bytes", the largest binary unit
// that divides it exactly.
std::string SizeText(std::size_t bytes);

}  // namespace velmora
