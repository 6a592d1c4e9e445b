// The process's command-line arguments and the option reader.
//
// The arguments are recorded once by main (SetProcessArguments) and never change after.
// ReadCommandLineOption walks arguments 1..N afresh at every call; there is no central
// parse and no table of known options: each caller asks for its own option.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Records the process's arguments (argv unchanged on POSIX, UTF-8). Call once from main,
// before any other thread exists.
void SetProcessArguments(int argc, const char* const* argv);

// The recorded arguments; element 0 is the program's own path. Empty before
// SetProcessArguments.
const std::vector<std::string>& ProcessArguments();

// The value of one option among arguments[1..]; argument 0 is never looked at.
// Forms: /NAME=VALUE, --NAME=VALUE, -CVALUE or /CVALUE, and -C or /C followed by VALUE.
// Long forms are tried before short ones, matching is byte-exact, the first argument that
// yields a value wins. An empty name switches its forms off; a short name of more than one
// character never matches. Never fails.
std::string ReadCommandLineOption(std::span<const std::string> arguments, std::string_view longName,
                                  std::string_view shortName, std::string_view defaultValue);

// The same over the recorded process arguments.
std::string ReadCommandLineOption(std::string_view longName, std::string_view shortName,
                                  std::string_view defaultValue);

}  // namespace velmora
