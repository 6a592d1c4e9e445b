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
  std::function<void()> operation;
  bool running = false;
  bool done = false;
  std::exception_ptr error;
};

}  // namespace

struct QueuedHandOver::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  std::deque<std::shared_ptr<Job>> pending;
  WakeFunction wake;
};

QueuedHandOver::QueuedHandOver(WakeFunction wake) : state_(std::make_unique<State>()) {
  if (!wake) {
    throw Exception("QueuedHandOver needs a wake function");
  }
  state_->wake = std::move(wake);
}

QueuedHandOver::~QueuedHandOver() {
  Close();
}

void QueuedHandOver::Run(const std::function<void()>& operation) {
  auto job = std::make_shared<Job>();
  job->operation = operation;
  std::unique_lock lock(state_->mutex);
  if (state_->closed) {
    throw HandOverClosed();
  }
  state_->pending.push_back(job);
  state_->wake();
  state_->changed.wait(lock, [&] { return job->done || (state_->closed && !job->running); });
  if (!job->done) {
    throw HandOverClosed();
  }
  // Taken out under the lock: from here on only this thread holds the error.
  const std::exception_ptr error = std::exchange(job->error, nullptr);
  lock.unlock();
  if (error) {
    std::rethrow_exception(error);
  }
}

void QueuedHandOver::RunPending() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      const std::lock_guard guard(state_->mutex);
      if (state_->closed || state_->pending.empty()) {
        return;
      }
      job = std::move(state_->pending.front());
      state_->pending.pop_front();
      job->running = true;
    }
    std::exception_ptr error;
    try {
      job->operation();
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard guard(state_->mutex);
      job->running = false;
      job->done = true;
      job->error = std::move(error);
    }
    state_->changed.notify_all();
  }
}

void QueuedHandOver::Close() {
  {
    const std::lock_guard guard(state_->mutex);
    state_->closed = true;
    state_->pending.clear();
  }
  state_->changed.notify_all();
}

bool QueuedHandOver::IsClosed() const {
  const std::lock_guard guard(state_->mutex);
  return state_->closed;
}

}  // namespace velmora
