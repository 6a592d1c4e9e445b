#include "base/os_error.h"

#include "base/errors.h"

namespace velmora {

void ThrowOSError(std::uint32_t code) {
  throw EOSError(FormatOSErrorMessage(code, SystemErrorText(code)), code);
}

}  // namespace velmora
