// The arguments that are answered at once, before anything starts: --help (or -h) prints
// the usage text and --version the version, the copyright and the licence; both end the
// program with status 0 (2 when the text cannot be written) and need no display. Each is a
// switch of the command line (base/command_line_check.h); the first of them counts.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora {

enum class InfoRequest { None, Help, Version };

// `arguments` are the process's ([0] the program, never looked at).
InfoRequest InfoRequestOf(std::span<const std::string> arguments);

// "velmora " and the version the executable carries, or `builtVersion` (the project's
// version compiled into the program) when it carries none; ends with a line end.
std::string VersionLine(std::string_view carriedVersion, std::string_view builtVersion);

// What --version prints: the version line, then the copyright line and the licence line.
std::string VersionText(std::string_view carriedVersion, std::string_view builtVersion);

}  // namespace velmora
