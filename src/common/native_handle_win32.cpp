#include <windows.h>

#include "common/native_handle.h"

namespace velmora {

void CloseNativeHandle(NativeHandle handle) noexcept {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace velmora
