// The run without a window's event loop on POSIX, free of any toolkit: one poll over an
// eventfd that the posted operations ring and a descriptor watched for the stop signals, with
// the ticker's next time as its time-out. POSIX build only.
#pragma once

#include <chrono>
#include <functional>

#include "base/native_handle.h"
#include "console/console_view.h"
#include "console/posted_operations.h"

namespace velmora {

class ConsoleLoop final : public IConsoleLoop {
 public:
  // Raises EOSError when the loop's eventfd cannot be made.
  ConsoleLoop();
  ~ConsoleLoop() override;
  ConsoleLoop(const ConsoleLoop&) = delete;
  ConsoleLoop& operator=(const ConsoleLoop&) = delete;

  // From any thread. Raises EOSError when the loop cannot be woken.
  void Post(std::function<void()> operation) override;
  // After what was posted before it, as any other operation.
  void Quit() override;
  // On the loop's thread. The first tick comes one period after the start.
  void StartTicker(std::chrono::milliseconds period, std::function<void()> tick) override;
  void StopTicker() override;

  // Calls `answer` on the loop's thread whenever `ready` is readable (the stop signals' watch:
  // SignalWatch::ReadyHandle, read by the answer). NullHandle watches nothing.
  void WatchReadable(NativeHandle ready, std::function<void()> answer);

  // Runs the loop on the calling thread until Quit: operations posted before it wait for it.
  // Raises EOSError when the wait fails.
  void Run();

 private:
  using Clock = std::chrono::steady_clock;

  // Milliseconds until the next tick, for poll: -1 without a ticker.
  int TimeOut() const;
  void RunDueTick();

  UniqueHandle wake_;
  PostedOperations posted_;
  bool quit_ = false;
  std::function<void()> tick_;
  std::chrono::milliseconds period_{0};
  Clock::time_point nextTick_;
  NativeHandle watched_ = NullHandle;
  std::function<void()> answer_;
};

}  // namespace velmora
