#include <unistd.h>

#include "base/native_handle.h"

namespace velmora {

void CloseNativeHandle(NativeHandle handle) noexcept {
  close(static_cast<int>(handle));
}

}  // namespace velmora
