#include <unistd.h>

#include "common/native_handle.h"

namespace velmora {

void CloseNativeHandle(NativeHandle handle) noexcept {
  close(static_cast<int>(handle));
}

}  // namespace velmora
