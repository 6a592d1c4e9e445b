// The stop signals' wake-up for a Win32 message loop: posts a message to a window whenever the
// signal watch's event is set, so that the answer runs on the window's thread (in modal loops
// too). Windows build only.
#pragma once

#include <windows.h>

#include <memory>

#include "startup/signal_watch.h"

namespace velmora {

class SignalWake {
 public:
  // Waits for `ready` on the system's thread pool. Raises EOSError when the wait cannot be
  // registered.
  SignalWake(HANDLE ready, HWND window, UINT message);
  // The wake-up on `watch`'s handle; none when the watch has none.
  static std::unique_ptr<SignalWake> For(const SignalWatch& watch, HWND window, UINT message);
  // Waits for a callback that runs.
  ~SignalWake();
  SignalWake(const SignalWake&) = delete;
  SignalWake& operator=(const SignalWake&) = delete;

 private:
  static void CALLBACK Callback(void* self, BOOLEAN timedOut);

  HWND window_;
  UINT message_;
  HANDLE wait_ = nullptr;
};

}  // namespace velmora
