#include "app/queued_hand_over.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "common/errors.h"

namespace velmora {

struct QueuedHandOver::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  PostFunction post;
};

namespace {

struct Job {
  std::function<void()> operation;
  bool running = false;
  bool done = false;
  std::exception_ptr error;
};

}  // namespace

QueuedHandOver::QueuedHandOver(PostFunction post) : state_(std::make_shared<State>()) {
  if (!post) {
    throw Exception("QueuedHandOver needs a post function");
  }
  state_->post = std::move(post);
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
  // The callable holds the state and the job, so it is harmless whenever it runs.
  state_->post([state = state_, job] {
    {
      const std::lock_guard guard(state->mutex);
      if (state->closed) {
        return;
      }
      job->running = true;
    }
    std::exception_ptr error;
    try {
      job->operation();
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard guard(state->mutex);
      job->running = false;
      job->done = true;
      job->error = error;
    }
    state->changed.notify_all();
  });
  state_->changed.wait(lock, [&] { return job->done || (state_->closed && !job->running); });
  if (!job->done) {
    throw HandOverClosed();
  }
  if (job->error) {
    std::rethrow_exception(job->error);
  }
}

void QueuedHandOver::Close() {
  {
    const std::lock_guard guard(state_->mutex);
    state_->closed = true;
  }
  state_->changed.notify_all();
}

bool QueuedHandOver::IsClosed() const {
  const std::lock_guard guard(state_->mutex);
  return state_->closed;
}

}  // namespace velmora
