#include "system/version.h"

namespace velmora {

std::string FormatFileVersion(std::uint32_t versionMS, std::uint32_t versionLS) {
  return std::to_string(versionMS >> 16) + "." + std::to_string(versionMS & 0xFFFFU) + "." +
         std::to_string(versionLS >> 16) + "." + std::to_string(versionLS & 0xFFFFU);
}

}  // namespace velmora
