// The handler only writes the signal's number to a non-blocking, close-on-exec pipe, the
// self-pipe; its read end is ReadyHandle(), readable while numbers wait in it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <memory>

#include "base/errors.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

constexpr std::array<int, 3> WatchedSignals = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end for the handler; -1 when no watch exists.
std::atomic<int> handlerPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

// The actions in place before the watch, by position in WatchedSignals.
std::array<struct sigaction, WatchedSignals.size()> previousActions{};
std::array<bool, WatchedSignals.size()> installed{};

extern "C" void OnStopSignal(int number) {
  const int savedErrno = errno;
  const int fd = handlerPipe.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe drops the signal: enough of them are already waiting.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

StopSignal StopSignalOf(int number) {
  return {number == SIGINT ? StopRequest::Interrupt : StopRequest::Terminate, number};
}

}  // namespace

struct SignalWatch::PlatformState {
  UniqueHandle ReadEnd;
  UniqueHandle WriteEnd;
};

SignalWatch::SignalWatch() : state_(std::make_unique<PlatformState>()) {
  if (handlerPipe.load() >= 0) {
    throw Exception("only one signal watch may exist at a time");
  }
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  state_->ReadEnd.Reset(ends[0]);
  state_->WriteEnd.Reset(ends[1]);
  handlerPipe.store(ends[1]);
  for (std::size_t i = 0; i < WatchedSignals.size(); ++i) {
    installed[i] = false;
    struct sigaction previous {};
    if (::sigaction(WatchedSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(WatchedSignals[i], &action, &previousActions[i]) == 0) {
      installed[i] = true;
    }
  }
}

SignalWatch::~SignalWatch() {
  if (!state_->WriteEnd.Valid()) {
    return;
  }
  for (std::size_t i = 0; i < WatchedSignals.size(); ++i) {
    if (installed[i]) {
      ::sigaction(WatchedSignals[i], &previousActions[i], nullptr);
      installed[i] = false;
    }
  }
  handlerPipe.store(-1);
}

std::vector<StopSignal> SignalWatch::TakeArrived() {
  std::vector<StopSignal> arrived;
  if (!state_->ReadEnd.Valid()) {
    return arrived;
  }
  std::array<unsigned char, 64> bytes{};
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(state_->ReadEnd.Get()), bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return arrived;
    }
    for (ssize_t i = 0; i < got; ++i) {
      arrived.push_back(StopSignalOf(bytes[static_cast<std::size_t>(i)]));
    }
  }
}

NativeHandle SignalWatch::ReadyHandle() const noexcept {
  return state_->ReadEnd.Get();
}

}  // namespace velmora
