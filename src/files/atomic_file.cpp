#include "files/atomic_file.h"

#include <cstdint>

#include "base/errors.h"
#include "base/os_error.h"

namespace velmora {

void AtomicFile::Fail(int error) const {
  Fail(SystemErrorText(static_cast<std::uint32_t>(error)));
}

void AtomicFile::Fail(const std::string& reason) const {
  throw Exception(failure_ + " \"" + target_ + "\": " + reason);
}

}  // namespace velmora
