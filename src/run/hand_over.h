// The worker's hand-over to the main thread: an operation is run there while the calling
// thread waits, and an error the operation raises is raised again in the caller. The worker
// only sees this interface, so it stays free of any toolkit and can be tested with a direct
// hand-over that runs the operation in place.
#pragma once

#include <atomic>
#include <exception>
#include <functional>

namespace velmora {

// Raised by a hand-over that no longer accepts operations (the window is gone). Deliberately
// not a velmora::Exception: the worker must not take it for a task's failure.
class HandOverClosed : public std::exception {
 public:
  const char* what() const noexcept override { return "the window is gone"; }
};

class IHandOver {
 public:
  virtual ~IHandOver() = default;
  // Runs `operation` on the main thread and returns when it has run, raising again what it
  // raised. Raises HandOverClosed, without running it, once the receiver is gone.
  virtual void Run(const std::function<void()>& operation) = 0;
  // Refuses every later Run; from the receiver's side (the main thread).
  virtual void Close() = 0;
};

// Runs the operation in the calling thread (tests, and a caller that is the main thread).
class DirectHandOver : public IHandOver {
 public:
  void Run(const std::function<void()>& operation) override {
    if (closed_) {
      throw HandOverClosed();
    }
    operation();
  }
  void Close() override { closed_ = true; }

 private:
  std::atomic<bool> closed_{false};
};

}  // namespace velmora
