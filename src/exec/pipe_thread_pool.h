// The threads the pipe bodies run on, kept from one RunCommand call to the next: a new OS
// thread per pipe per call (its stack mapped and released, its start and join) was a good part
// of the cost of a short command.
//
// Start hands a body to an idle thread of the pool, or to a new one, which then stays; the pool
// holds as many threads as bodies ever ran at once. A body that cannot get a pool thread
// because none can be started runs on a thread of its own, and only when that cannot start
// either does Start fail. A PipeBody is the one owner of a started body: Wait returns once the
// body has ended, and breaks off a pipe call still blocked at the body's deadline (pipe_io.h).
//
// Destroying the pool stops the bodies still running at once (their deadline is set to now),
// waits for them and joins every thread; the shared pool does so at the program's exit.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "exec/pipe_io.h"

namespace velmora {

struct PipeJob;

// One body started by a PipeThreadPool. Wait (or the destructor) must return before the
// body's deadline goes.
class PipeBody {
 public:
  PipeBody() = default;
  PipeBody(PipeBody&&) noexcept = default;
  // Waits for the body held before.
  PipeBody& operator=(PipeBody&& other) noexcept;
  PipeBody(const PipeBody&) = delete;
  PipeBody& operator=(const PipeBody&) = delete;
  // Waits for the body to end.
  ~PipeBody() { Wait(); }

  // Blocks until the body has ended; once its deadline has come, breaks off the pipe call it is
  // blocked in, so that it returns then or a moment later. Nothing for an empty PipeBody.
  void Wait() noexcept;
  // Makes a Wait in progress look at the deadline again; call it after setting the deadline.
  void DeadlineChanged() noexcept;

 private:
  friend class PipeThreadPool;
  PipeBody(std::shared_ptr<PipeJob> job, std::thread ownThread) noexcept;

  std::shared_ptr<PipeJob> job_;
  // The thread of its own, when no pool thread could be started.
  std::thread ownThread_;
};

class PipeThreadPool {
 public:
  // Starts an OS thread running the function given; throws std::system_error when it cannot.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  explicit PipeThreadPool(ThreadStarter starter = StartThread);
  PipeThreadPool(const PipeThreadPool&) = delete;
  PipeThreadPool& operator=(const PipeThreadPool&) = delete;
  ~PipeThreadPool();

  // The program's pool, made at its first use and destroyed at the program's exit.
  static PipeThreadPool& Shared();

  // Runs `body` on a pool thread, or on a thread of its own when none can be started. Its pipe
  // calls watch `deadline` (made to be watched here), which must outlive the body's end. Throws
  // the std::system_error of the thread of its own when that cannot be started either; the
  // deadline's EOSError when it cannot be watched; std::bad_alloc.
  PipeBody Start(std::function<void()> body, PipeDeadline& deadline);

 private:
  struct Runner;

  static std::thread StartThread(std::function<void()> run);
  void Serve(Runner& runner) noexcept;

  ThreadStarter starter_;
  std::mutex mutex_;
  bool stopping_ = false;
  // Every pool thread, in a list so that each keeps its place while the pool grows.
  std::list<Runner> runners_;
  std::vector<Runner*> idle_;
};

}  // namespace velmora
