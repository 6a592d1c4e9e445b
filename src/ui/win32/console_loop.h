// The run without a window's event loop on Windows: the thread's message loop, reached
// through a message-only window (HWND_MESSAGE) that the posted operations, the stop signals
// and the quit are messages to. Windows build only.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "console/console_view.h"
#include "console/posted_operations.h"
#include "startup/signal_watch.h"
#include "ui/win32/signal_wake.h"
#include "ui/win32/window_class.h"

namespace velmora {

// Gets and dispatches the calling thread's messages until WM_QUIT.
void RunMessageLoop();

class ConsoleLoop final : public IConsoleLoop, private IWindowMessages {
 public:
  // Makes the message-only window on the calling thread, whose loop Run() is. Raises EOSError
  // when it cannot be made.
  ConsoleLoop();
  ~ConsoleLoop() override;
  ConsoleLoop(const ConsoleLoop&) = delete;
  ConsoleLoop& operator=(const ConsoleLoop&) = delete;

  // From any thread. Raises EOSError when the message cannot be posted.
  void Post(std::function<void()> operation) override;
  void Quit() override;
  // A timer of the message-only window; on the loop's thread.
  void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) override;
  void StopTicker() override;

  // Calls `answer` on the loop's thread whenever the watch's handle is set.
  void WatchSignals(const SignalWatch& watch, std::function<void()> answer);

  // Runs the loop until Quit: operations posted before it runs wait for it.
  void Run() { RunMessageLoop(); }

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND window_ = nullptr;
  PostedOperations posted_;
  std::function<void()> stopAnswer_;
  std::function<void()> tick_;
  std::unique_ptr<SignalWake> signalWake_;
};

}  // namespace velmora
