#include "common/errors.h"

namespace velmora {

std::string FormatOSErrorMessage(std::uint32_t code, const std::string& text) {
  if (code == 0) {
    return "An operating system call failed.";
  }
  return "System error, (OS Code " + std::to_string(static_cast<std::int32_t>(code)) + "):\r\n" +
         text;
}

}  // namespace velmora
