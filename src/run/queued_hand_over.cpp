#include "run/queued_hand_over.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "base/errors.h"

namespace velmora {
namespace {

struct Job {
  std::function<void()> Operation;
  bool Running = false;
  bool Done = false;
  std::exception_ptr Error;
};

}  // namespace

// The wake-up has a lock of its own: called under Mutex, it would let the main thread wake only
// to wait for Mutex until the caller waits, a second wake-up for each hand-over.
struct QueuedHandOver::State {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Closed = false;
  std::deque<std::shared_ptr<Job>> Pending;
  std::mutex WakeMutex;
  bool WakeClosed = false;
  WakeFunction Wake;
};

QueuedHandOver::QueuedHandOver(WakeFunction wake) : state_(std::make_unique<State>()) {
  if (!wake) {
    throw Exception("QueuedHandOver needs a wake function");
  }
  state_->Wake = std::move(wake);
}

QueuedHandOver::~QueuedHandOver() {
  Close();
}

void QueuedHandOver::Run(const std::function<void()>& operation) {
  auto job = std::make_shared<Job>();
  job->Operation = operation;
  std::unique_lock lock(state_->Mutex);
  if (state_->Closed) {
    throw HandOverClosed();
  }
  state_->Pending.push_back(job);
  lock.unlock();
  {
    const std::lock_guard wakeLock(state_->WakeMutex);
    // A Close meanwhile has taken the operation off the list; the wait below sees that.
    if (!state_->WakeClosed) {
      state_->Wake();
    }
  }
  lock.lock();
  state_->Changed.wait(lock, [&] { return job->Done || (state_->Closed && !job->Running); });
  if (!job->Done) {
    throw HandOverClosed();
  }
  // Taken out under the lock: from here on only this thread holds the error.
  const std::exception_ptr error = std::exchange(job->Error, nullptr);
  lock.unlock();
  if (error) {
    std::rethrow_exception(error);
  }
}

void QueuedHandOver::RunPending() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      const std::lock_guard guard(state_->Mutex);
      if (state_->Closed || state_->Pending.empty()) {
        return;
      }
      job = std::move(state_->Pending.front());
      state_->Pending.pop_front();
      job->Running = true;
    }
    std::exception_ptr error;
    try {
      job->Operation();
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard guard(state_->Mutex);
      job->Running = false;
      job->Done = true;
      job->Error = std::move(error);
    }
    state_->Changed.notify_all();
  }
}

void QueuedHandOver::Close() {
  {
    const std::lock_guard wakeGuard(state_->WakeMutex);
    state_->WakeClosed = true;
  }
  {
    const std::lock_guard guard(state_->Mutex);
    state_->Closed = true;
    state_->Pending.clear();
  }
  state_->Changed.notify_all();
}

bool QueuedHandOver::IsClosed() const {
  const std::lock_guard guard(state_->Mutex);
  return state_->Closed;
}

}  // namespace velmora
