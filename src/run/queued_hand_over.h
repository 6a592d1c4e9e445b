// A hand-over through the main thread's event queue. Run puts the operation on a pending list
// and calls `wake`, which must only ask the main thread to call RunPending soon (for Qt: a
// queued call on an object that lives there); the caller then waits until the operation has
// run. The operation travels under this object's own lock, so nothing depends on how the
// event queue synchronises.
//
// Close, called on the main thread when the window goes away, refuses every later Run and
// wakes a caller whose operation has not begun; an operation already running is waited for,
// so the caller never leaves while the main thread still uses it. `wake` is only called
// before Close, under a lock that Close takes, so its receiver may die right after Close.
#pragma once

#include <functional>
#include <memory>

#include "run/hand_over.h"

namespace velmora {

class QueuedHandOver : public IHandOver {
 public:
  using WakeFunction = std::function<void()>;

  explicit QueuedHandOver(WakeFunction wake);
  ~QueuedHandOver() override;
  QueuedHandOver(const QueuedHandOver&) = delete;
  QueuedHandOver& operator=(const QueuedHandOver&) = delete;

  void Run(const std::function<void()>& operation) override;
  // Main thread: runs the operations waiting, in order. Does nothing once closed.
  void RunPending();
  void Close() override;
  bool IsClosed() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora
