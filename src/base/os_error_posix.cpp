#include <cstring>

#include "base/os_error.h"

namespace velmora {
namespace {

// strerror_r comes in two flavours; overloads pick whichever the C library declares.
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) {
  return result == 0 ? buffer : "";
}
[[maybe_unused]] const char* ErrorTextOf(const char* result, const char* /*buffer*/) {
  return result != nullptr ? result : "";
}

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
  char buffer[256] = {};
  return ErrorTextOf(strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer);
}

}  // namespace velmora
