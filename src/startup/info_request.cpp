#include "startup/info_request.h"

#include "base/command_line_check.h"

namespace velmora {

InfoRequest InfoRequestOf(std::span<const std::string> arguments) {
  for (const std::string_view name : ReadCommandLine(arguments).Switches) {
    if (name == "help") {
      return InfoRequest::Help;
    }
    if (name == "version") {
      return InfoRequest::Version;
    }
  }
  return InfoRequest::None;
}

std::string VersionLine(std::string_view carriedVersion, std::string_view builtVersion) {
  std::string line = "velmora ";
  line += carriedVersion.empty() ? builtVersion : carriedVersion;
  line += '\n';
  return line;
}

}  // namespace velmora

namespace velmora {

std::string VersionText(std::string_view carriedVersion, std::string_view builtVersion) {
  return VersionLine(carriedVersion, builtVersion) +
         "Copyright (C) 2026 Velmora developers\n"
         "License: all rights reserved; no licence has been granted for this software yet.\n";
}

}  // namespace velmora
