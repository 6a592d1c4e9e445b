#include "base/native_handle_win32.h"

namespace velmora {

void CloseNativeHandle(NativeHandle handle) noexcept {
  CloseHandle(Win32Handle(handle));
}

}  // namespace velmora
