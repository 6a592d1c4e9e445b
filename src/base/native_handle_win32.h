// The Win32 side of a NativeHandle: the HANDLE it holds, and the owner of a HANDLE that a Win32
// call returned. Windows code only (*_win32.cpp files and src/ui/win32).
#pragma once

#include <windows.h>

#include "base/native_handle.h"

namespace velmora {

inline HANDLE Win32Handle(NativeHandle handle) noexcept {
  return reinterpret_cast<HANDLE>(handle);
}

// Win32 calls report a failure with a null handle or with INVALID_HANDLE_VALUE, depending on
// the call; both become NullHandle. Not for a pseudo-handle: GetCurrentProcess()'s is
// INVALID_HANDLE_VALUE, and would read as a failure.
inline UniqueHandle OwnedHandle(HANDLE handle) noexcept {
  return UniqueHandle(handle == nullptr || handle == INVALID_HANDLE_VALUE
                          ? NullHandle
                          : reinterpret_cast<NativeHandle>(handle));
}

}  // namespace velmora
