// The run without a window's event loop, free of any toolkit: one wait over what wakes it for
// the posted operations (an eventfd on POSIX, an auto-reset event on Windows) and a handle
// watched for the stop signals, with the ticker's next time as its time-out. On Windows it
// makes no window and no message queue: under Wine the first window of a process, a
// message-only one too, loads the display driver and opens the X connection, 40-60 ms at
// every start.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "base/native_handle.h"
#include "console/console_view.h"
#include "console/loop_ticker.h"
#include "console/posted_operations.h"

namespace velmora {

class ConsoleLoop final : public IConsoleLoop {
 public:
  // Raises EOSError when what wakes the loop cannot be made.
  ConsoleLoop();
  ~ConsoleLoop() override;
  ConsoleLoop(const ConsoleLoop&) = delete;
  ConsoleLoop& operator=(const ConsoleLoop&) = delete;

  // From any thread. Raises EOSError when the loop cannot be woken.
  void Post(std::function<void()> operation) override;
  // After what was posted before it, as any other operation.
  void Quit() override;
  // On the loop's thread. The first tick comes one period after the start.
  void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) override {
    ticker_.Start(period, std::move(tick));
  }
  void StopTicker() override { ticker_.Stop(); }

  // Calls `answer` on the loop's thread whenever `ready` is ready: a descriptor that is
  // readable (POSIX), an auto-reset event that is set (Windows); the stop signals' watch,
  // SignalWatch::ReadyHandle, whose answer takes what made it ready. NullHandle watches nothing.
  void Watch(NativeHandle ready, std::function<void()> answer);

  // Runs the loop on the calling thread until Quit: operations posted before it wait for it.
  // Raises EOSError when the wait fails.
  void Run();

 private:
  // Wakes the loop's wait; the platform's part of Post. Raises EOSError.
  void Wake();

  UniqueHandle wake_;
  PostedOperations posted_;
  bool quit_ = false;
  LoopTicker ticker_;
  NativeHandle watched_ = NullHandle;
  std::function<void()> answer_;
};

}  // namespace velmora
