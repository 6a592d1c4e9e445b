// A stand-in for the main thread's event queue: the worker posts through a QueuedHandOver
// (its wake function posts here), the test thread pumps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "run/queued_hand_over.h"

namespace velmora::test {

class MainThreadQueue {
 public:
  // A wake function that has `receiver` called here, as a view's queued call would have it
  // called on the main thread. `receiver` must itself cope with a target that has gone.
  std::function<void()> WakeFor(std::function<void()> receiver) {
    return [this, receiver = std::move(receiver)] { Post(receiver); };
  }

  // A hand-over whose operations run here; one per queue.
  std::shared_ptr<QueuedHandOver> MakeHandOver() {
    auto handOver = std::make_shared<QueuedHandOver>(WakeFor([this] {
      if (auto target = handOver_.lock()) {
        target->RunPending();
      }
    }));
    handOver_ = handOver;
    return handOver;
  }

  void Post(std::function<void()> callable) {
    {
      const std::lock_guard guard(mutex_);
      queue_.push_back(std::move(callable));
    }
    posted_.notify_all();
  }

  // Runs posted callables until `done` holds (checked after each one and at least every
  // 5 ms); false when that takes longer than `limit`.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::function<void()> next;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, std::chrono::milliseconds(5),
                              [this] { return !queue_.empty(); })) {
          continue;
        }
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  std::weak_ptr<QueuedHandOver> handOver_;
};

}  // namespace velmora::test
