// A hand-over through the main thread's event queue. `post` puts a callable on that queue
// (for Qt: a queued call on an object that lives on the main thread); the caller then waits
// until the callable has run the operation there.
//
// Close, called on the main thread when the window goes away, refuses every later Run and
// wakes a caller whose operation has not begun; an operation already running is waited for,
// so the caller never leaves while the main thread still uses it. `post` is only called
// before Close, under the lock that Close takes, so its receiver may die right after Close.
#pragma once

#include <functional>
#include <memory>

#include "app/hand_over.h"

namespace velmora {

class QueuedHandOver : public IHandOver {
 public:
  using PostFunction = std::function<void(std::function<void()> callable)>;

  explicit QueuedHandOver(PostFunction post);
  ~QueuedHandOver() override;
  QueuedHandOver(const QueuedHandOver&) = delete;
  QueuedHandOver& operator=(const QueuedHandOver&) = delete;

  void Run(const std::function<void()>& operation) override;
  void Close();
  bool IsClosed() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora
