// The one owner of a RunController whose worker's events run on the worker, under a
// LockedHandOver's lock, while the caller's own calls into it come from one thread of its own
// (the console loop's, a window's). Every such call goes through With, which holds the lock
// around it; the set-up and the tear-down keep their order here:
//   - made: the controller over the parts, with this hand-over, then FormCreate, under the lock;
//   - gone: the hand-over closed under the lock, so that no worker's event runs afterwards,
//     then the controller released without it (its early-end thread, joined then, may be
//     waiting for the lock only to be refused).
// The console session and both windows hold one, declared after everything the controller's
// parts refer to, so that it goes first.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "run/locked_hand_over.h"
#include "run/run_controller.h"

namespace velmora {

class LockedRun {
 public:
  // `handOver` is the lock that the caller's other code on its thread takes too (posted
  // operations, ticks); parts.HandOver is set to it here.
  LockedRun(std::shared_ptr<LockedHandOver> handOver, RunControllerParts parts);
  ~LockedRun();
  LockedRun(const LockedRun&) = delete;
  LockedRun& operator=(const LockedRun&) = delete;

  // Runs `call` on the controller under the lock and returns what it returns.
  template <typename Call>
  decltype(auto) With(Call&& call) {
    const auto held = handOver_->Lock();
    return std::forward<Call>(call)(*controller_);
  }
  template <typename Call>
  decltype(auto) With(Call&& call) const {
    const auto held = handOver_->Lock();
    return std::forward<Call>(call)(std::as_const(*controller_));
  }

  // The calls that every owner makes, each under the lock.
  void Show();
  bool CloseQuery();
  void KeyDown(ShiftState shift);
  void Interrupt();
  void Terminate(int signalNumber);
  int ExitStatus() const;
  RunOutcome Outcome() const;

  // Closes the hand-over under the lock: no event of the worker's runs from then on.
  void Close();

  // The lock if it can be had at once, for a tick that would rather skip than wait for a
  // worker's event (a demonstration's pause).
  [[nodiscard]] std::unique_lock<std::recursive_mutex> TryLock() const {
    return handOver_->TryLock();
  }

  // The controller without the lock: for code that holds it already (what the worker's events
  // call back) and for reads once the hand-over has closed.
  RunController& Controller() { return *controller_; }
  const RunController& Controller() const { return *controller_; }

 private:
  std::shared_ptr<LockedHandOver> handOver_;
  std::unique_ptr<RunController> controller_;
};

}  // namespace velmora
