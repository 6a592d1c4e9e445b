#include "exec/os_error.h"

#include "common/errors.h"

namespace velmora {

void ThrowOSError(std::uint32_t code) {
  throw EOSError(FormatOSErrorMessage(code, SystemErrorText(code)), code);
}

}  // namespace velmora
