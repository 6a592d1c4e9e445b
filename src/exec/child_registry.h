// The registry behind StopRunningChildren, for the platform's ChildProcess: the children that
// have been started and whose end has not been read yet, and whether starts are refused.
//
// A child is registered under the registry's lock as it is started, and taken out before the
// handles that identify it are let go of, so StopRunningChildren, which looks at the children
// under the same lock, never reaches a process that is no longer ours. Platform-neutral: each
// platform's file keeps its own Child record and the way it ends children.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace velmora {

template <typename Child>
class ChildRegistry {
 public:
  // The process's one registry. Never destroyed: a worker thread may still start or end a
  // child while the program exits.
  static ChildRegistry& Instance() {
    union Holder {
      ChildRegistry Value;
      Holder() : Value() {}
      ~Holder() {}
    };
    static Holder holder;
    return holder.Value;
  }

  // Calls start(child) under the lock and registers the child it fills in unless it returns a
  // failure code. Once the registry is stopped it returns `cancelled` without calling start.
  // Throws only std::bad_alloc, before calling start.
  template <typename Start>
  std::optional<std::uint32_t> StartRegistered(std::uint32_t cancelled, const Start& start) {
    const std::lock_guard lock(mutex_);
    if (stopped_) {
      return cancelled;
    }
    // Room first, so that a started child is never left out for want of memory.
    children_.reserve(children_.size() + 1);
    Child child{};
    const std::optional<std::uint32_t> failure = start(child);
    if (!failure) {
      children_.push_back(child);
    }
    return failure;
  }

  // Takes out the children for which same(child) is true. While a stop is under way it waits
  // as long as `hold` says so: the stop may still have to end what an ended child left running
  // in its group, which the child's registration keeps safe to signal.
  // `hold(child)` says whether it must still be kept (its group is not empty).
  template <typename Same, typename Hold>
  void Unregister(const Same& same, const Hold& hold) noexcept {
    std::unique_lock lock(mutex_);
    while (stopping_ > 0 && std::any_of(children_.begin(), children_.end(),
                                        [&](const Child& c) { return same(c) && hold(c); })) {
      stopOver_.wait_for(lock, std::chrono::milliseconds(10));
    }
    std::erase_if(children_, same);
  }
  template <typename Same>
  void Unregister(const Same& same) noexcept {
    Unregister(same, [](const Child&) { return false; });
  }

  // Whether test(child) holds for a registered child, asked under the lock (the child's
  // handles stay valid meanwhile); false when the lock cannot be taken. `test` must not throw.
  template <typename Test>
  bool AnyChild(const Test& test) noexcept {
    try {
      const std::lock_guard lock(mutex_);
      return std::any_of(children_.begin(), children_.end(), test);
    } catch (const std::system_error&) {
      return false;
    }
  }

  // Refuses every later start, then calls stop(lock, children) with the lock held; stop may
  // let go of the lock for a while (other threads then register no child and take none out),
  // and must hold it again when it returns.
  template <typename Stop>
  void StopAll(const Stop& stop) noexcept {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    ++stopping_;
    stop(lock, children_);
    --stopping_;
    lock.unlock();
    stopOver_.notify_all();
  }

 private:
  ChildRegistry() = default;

  std::mutex mutex_;
  std::condition_variable stopOver_;
  bool stopped_ = false;
  int stopping_ = 0;  // stops under way
  std::vector<Child> children_;
};

}  // namespace velmora
