#include "exec/pipe_thread_pool.h"

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <utility>

namespace velmora {
namespace {

// How long a wait lasts between two attempts to break off a blocked call: the body may only
// just be entering it.
constexpr std::chrono::milliseconds BreakOffRetry{10};

}  // namespace

// One body and what its waiter and its thread share. The runner's handle is only used while
// Ended is false, under Mutex: the thread then cannot have gone on to another body.
struct PipeJob {
  std::function<void()> Body;
  PipeDeadline* Deadline = nullptr;
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Ended = false;
  std::thread::native_handle_type Runner{};

  void SetRunner(std::thread& thread) {
    const std::lock_guard lock(Mutex);
    Runner = thread.native_handle();
  }

  void RunBody() noexcept {
    std::function<void()> body = std::move(Body);
    body();
  }

  void MarkEnded() noexcept {
    {
      const std::lock_guard lock(Mutex);
      Ended = true;
    }
    Changed.notify_all();
  }

  void Wait() noexcept {
    std::unique_lock lock(Mutex);
    while (!Ended) {
      const auto until = Deadline->Get();
      if (!until) {
        Changed.wait(lock);
      } else if (PipeDeadline::Clock::now() < *until) {
        Changed.wait_until(lock, *until);
      } else {
        BreakOffPipeCall(Runner);
        Changed.wait_for(lock, BreakOffRetry);
      }
    }
  }

  // From the pool's end: the body is to give up now, if it still runs.
  void StopNow() noexcept {
    {
      const std::lock_guard lock(Mutex);
      if (Ended) {
        return;
      }
      Deadline->Set(PipeDeadline::Clock::now());
    }
    Changed.notify_all();
  }
};

PipeBody::PipeBody(std::shared_ptr<PipeJob> job, std::thread ownThread) noexcept
    : job_(std::move(job)), ownThread_(std::move(ownThread)) {}

PipeBody& PipeBody::operator=(PipeBody&& other) noexcept {
  if (this != &other) {
    Wait();
    job_ = std::move(other.job_);
    ownThread_ = std::move(other.ownThread_);
  }
  return *this;
}

void PipeBody::Wait() noexcept {
  if (!job_) {
    return;
  }
  job_->Wait();
  if (ownThread_.joinable()) {
    ownThread_.join();
  }
  job_.reset();
}

void PipeBody::DeadlineChanged() noexcept {
  if (!job_) {
    return;
  }
  // Taken so that a waiter between its look at the deadline and its wait cannot miss this.
  { const std::lock_guard lock(job_->Mutex); }
  job_->Changed.notify_all();
}

// A pool thread: its own wake-up, the body handed to it and the body it runs.
struct PipeThreadPool::Runner {
  std::condition_variable Wake;
  std::shared_ptr<PipeJob> Job;
  std::shared_ptr<PipeJob> Running;
  std::thread Thread;
};

PipeThreadPool::PipeThreadPool(ThreadStarter starter) : starter_(std::move(starter)) {}

PipeThreadPool::~PipeThreadPool() {
  std::vector<std::shared_ptr<PipeJob>> running;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Runner& runner : runners_) {
      for (const auto& job : {runner.Job, runner.Running}) {
        if (job) {
          running.push_back(job);
        }
      }
      runner.Wake.notify_one();
    }
  }
  for (const auto& job : running) {
    job->StopNow();
    job->Wait();
  }
  for (Runner& runner : runners_) {
    if (runner.Thread.joinable()) {
      runner.Thread.join();
    }
  }
}

PipeThreadPool& PipeThreadPool::Shared() {
  static PipeThreadPool pool;
  return pool;
}

std::thread PipeThreadPool::StartThread(std::function<void()> run) {
  return std::thread(std::move(run));
}

PipeBody PipeThreadPool::Start(std::function<void()> body, PipeDeadline& deadline) {
  deadline.Watch();
  auto job = std::make_shared<PipeJob>();
  job->Body = std::move(body);
  job->Deadline = &deadline;
  {
    std::unique_lock lock(mutex_);
    if (!stopping_ && !idle_.empty()) {
      Runner& runner = *idle_.back();
      idle_.pop_back();
      job->SetRunner(runner.Thread);
      runner.Job = job;
      lock.unlock();
      runner.Wake.notify_one();
      return PipeBody(std::move(job), std::thread());
    }
    if (!stopping_) {
      Runner& runner = runners_.emplace_back();
      runner.Job = job;
      try {
        // The new thread waits for the lock held here before it looks at its job.
        runner.Thread = starter_([this, &runner] { Serve(runner); });
        job->SetRunner(runner.Thread);
        return PipeBody(std::move(job), std::thread());
      } catch (const std::system_error&) {
        // Too many threads, or too little memory for one more: this body goes on its own.
        runners_.pop_back();
      } catch (...) {
        // A runner without a thread would hold the pool's end up for ever.
        runners_.pop_back();
        throw;
      }
    }
  }
  std::thread own = starter_([job] {
    job->RunBody();
    job->MarkEnded();
  });
  job->SetRunner(own);
  return PipeBody(std::move(job), std::move(own));
}

void PipeThreadPool::Serve(Runner& runner) noexcept {
  std::unique_lock lock(mutex_);
  for (;;) {
    runner.Wake.wait(lock, [&] { return runner.Job != nullptr || stopping_; });
    if (!runner.Job) {
      return;
    }
    runner.Running = std::move(runner.Job);
    const std::shared_ptr<PipeJob> job = runner.Running;
    lock.unlock();
    job->RunBody();
    lock.lock();
    runner.Running.reset();
    // Idle before the body's end is told: the waiter's next body then finds this thread.
    if (!stopping_) {
      idle_.push_back(&runner);
    }
    lock.unlock();
    job->MarkEnded();
    lock.lock();
  }
}

}  // namespace velmora
