// A platform handle (a file descriptor on POSIX, a HANDLE on Windows) and UniqueHandle, its
// only owner, which closes it on every path. NullHandle is -1 on both, INVALID_HANDLE_VALUE on
// Windows: a Win32 call that reports failure with a null handle is stored as NullHandle
// (OwnedHandle in base/native_handle_win32.h).
#pragma once

#include <cstdint>

namespace velmora {

using NativeHandle = std::intptr_t;
inline constexpr NativeHandle NullHandle = -1;

void CloseNativeHandle(NativeHandle handle) noexcept;

class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(NativeHandle handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset(other.Release());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  NativeHandle Get() const noexcept { return handle_; }
  bool Valid() const noexcept { return handle_ != NullHandle; }
  NativeHandle Release() noexcept {
    const NativeHandle handle = handle_;
    handle_ = NullHandle;
    return handle;
  }
  void Reset(NativeHandle handle = NullHandle) noexcept {
    if (handle_ != NullHandle) {
      CloseNativeHandle(handle_);
    }
    handle_ = handle;
  }

 private:
  NativeHandle handle_ = NullHandle;
};

}  // namespace velmora
