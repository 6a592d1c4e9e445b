// The operations posted to the console loop (console_loop.h), waiting for its thread. The loop
// announces a post by waking its wait (an eventfd on POSIX, an event on Windows) and runs
// what waits when it wakes. The operations travel under this queue's lock, never inside the
// wake-up, which carries nothing.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace velmora {

class PostedOperations {
 public:
  // From any thread: queues `operation` and calls `announce` under the lock, so that messages
  // come in the order of their operations. When `announce` raises, the operation is taken off
  // again and the error goes on.
  void Post(std::function<void()> operation, const std::function<void()>& announce);
  // On the loop's thread: runs what waits, in order. A message whose post failed leaves none
  // for its operation, so each runs everything there, and one that finds nothing does nothing.
  void RunAll();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace velmora
