#include "ui/win32/signal_wake.h"

#include "base/native_handle_win32.h"
#include "base/os_error.h"

namespace velmora {

SignalWake::SignalWake(HANDLE ready, HWND window, UINT message)
    : window_(window), message_(message) {
  if (!RegisterWaitForSingleObject(&wait_, ready, Callback, this, INFINITE, WT_EXECUTEDEFAULT)) {
    ThrowOSError(GetLastError());
  }
}

std::unique_ptr<SignalWake> SignalWake::For(const SignalWatch& watch, HWND window, UINT message) {
  if (watch.ReadyHandle() == NullHandle) {
    return nullptr;
  }
  return std::make_unique<SignalWake>(Win32Handle(watch.ReadyHandle()), window, message);
}

SignalWake::~SignalWake() {
  UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
}

void CALLBACK SignalWake::Callback(void* self, BOOLEAN /*timedOut*/) {
  const auto* wake = static_cast<const SignalWake*>(self);
  PostMessageW(wake->window_, wake->message_, 0, 0);
}

}  // namespace velmora
