#include <windows.h>

#include "base/native_handle.h"

namespace velmora {

void CloseNativeHandle(NativeHandle handle) noexcept {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace velmora
