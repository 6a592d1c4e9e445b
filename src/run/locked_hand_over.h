// A hand-over for a receiver that need not run the operations on its own thread: Run runs the
// operation on the calling thread while it holds the receiver's lock, and the receiver holds
// the same lock (Lock) around all of its own code that the operations meet. The two never
// run at once, as with QueuedHandOver, but no thread is woken and none waits for a wake-up,
// which is most of a hand-over's cost.
//
// The lock is recursive: the receiver's code may come back into itself from a nested event
// loop (an error box) while it holds it.
//
// Close refuses every later Run; a caller waiting for the lock meanwhile is refused once it
// gets it, without running its operation. Close is called with the lock held, or by the
// running operation itself, so no operation runs when it returns.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "run/hand_over.h"

namespace velmora {

class LockedHandOver final : public IHandOver {
 public:
  void Run(const std::function<void()>& operation) override;
  void Close() override { closed_.store(true); }
  bool IsClosed() const { return closed_.load(); }

  // The receiver's hold on its own code; no operation runs while it is held.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }
  // The same hold if it can be had at once; one that owns nothing while an operation runs.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> TryLock() {
    return std::unique_lock(mutex_, std::try_to_lock);
  }

 private:
  std::recursive_mutex mutex_;
  // Atomic only so that a second Close, from a receiver that no longer holds the lock, is no
  // race; Run reads it under the lock.
  std::atomic<bool> closed_{false};
};

}  // namespace velmora
