#include "startup/info_request.h"

namespace velmora {

InfoRequest InfoRequestOf(std::span<const std::string> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--help" || arguments[i] == "-h") {
      return InfoRequest::Help;
    }
    if (arguments[i] == "--version") {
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
