// The owners of COM's resources on the window's thread: the thread's apartment and one
// reference to an interface. Windows build only.
#pragma once

#include <objbase.h>

#include <utility>

namespace velmora {

// A single-threaded apartment for the calling thread, for as long as the object lives. A thread
// already in an apartment of another kind keeps it (COM then works there as it is).
class ComApartment {
 public:
  ComApartment() noexcept : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

// Holds one reference to `Interface` and releases it when it goes.
template <class Interface>
class ComOwner {
 public:
  ComOwner() = default;
  // Takes over a reference the caller holds.
  explicit ComOwner(Interface* adopted) noexcept : pointer_(adopted) {}
  ~ComOwner() { Reset(); }
  ComOwner(ComOwner&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComOwner& operator=(ComOwner&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComOwner(const ComOwner&) = delete;
  ComOwner& operator=(const ComOwner&) = delete;

  Interface* Get() const noexcept { return pointer_; }
  Interface* operator->() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  // For a call that hands back a new reference through a void** out-parameter.
  void** Receive() noexcept {
    Reset();
    return reinterpret_cast<void**>(&pointer_);
  }
  void Reset() noexcept {
    if (pointer_ != nullptr) {
      std::exchange(pointer_, nullptr)->Release();
    }
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace velmora
