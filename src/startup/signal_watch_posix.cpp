// The handler only writes the signal's number to a non-blocking, close-on-exec pipe, the
// self-pipe; its read end is ReadyHandle(), readable while numbers wait in it. Until the watch
// is watched it writes the number to a second pipe too, which a thread of the watch's own
// reads to keep the start's deadline; a 0 there ends that thread.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "base/error_line.h"
#include "base/errors.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

constexpr std::array<int, 3> WatchedSignals = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end for the handler; -1 when no watch exists.
std::atomic<int> handlerPipe{-1};
// The deadline's pipe, written while no loop watches yet; -1 without a deadline.
std::atomic<int> deadlinePipe{-1};
std::atomic<bool> watched{false};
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
  const int deadline = deadlinePipe.load(std::memory_order_relaxed);
  if (deadline >= 0 && !watched.load(std::memory_order_relaxed)) {
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(deadline, &byte, 1);
  }
  errno = savedErrno;
}

constexpr unsigned char EndOfDeadline = 0;

// The next bytes of the deadline's pipe within `waitMs` (-1: no limit): false once the pipe
// says to end (or fails); `signalled` gets the first signal's number when one came.
bool ReadDeadlinePipe(int readEnd, int waitMs, int& signalled) {
  pollfd ready{readEnd, POLLIN, 0};
  const int polled = ::poll(&ready, 1, waitMs);
  if (polled <= 0) {
    return polled == 0 || errno == EINTR;
  }
  std::array<unsigned char, 64> bytes{};
  const ssize_t got = ::read(readEnd, bytes.data(), bytes.size());
  if (got <= 0) {
    return got < 0 && (errno == EINTR || errno == EAGAIN);
  }
  const auto end = bytes.begin() + got;
  if (std::find(bytes.begin(), end, EndOfDeadline) != end) {
    return false;
  }
  if (signalled == 0) {
    signalled = bytes[0];
  }
  return true;
}

// The deadline thread: after the first signal, `grace` for the loop to say that it watches,
// then the process ends as the loop would have ended it, with 128 + the number.
void KeepStartDeadline(int readEnd, std::chrono::milliseconds grace) {
  int signalled = 0;
  while (signalled == 0) {
    if (!ReadDeadlinePipe(readEnd, -1, signalled)) {
      return;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    int later = signalled;
    if (!ReadDeadlinePipe(readEnd, static_cast<int>(left.count()), later)) {
      return;
    }
  }
  if (watched.load()) {
    return;
  }
  WriteErrorLine(UnansweredStopLine(signalled));
  ::_exit(128 + signalled);
}

StopSignal StopSignalOf(int number) {
  return {number == SIGINT ? StopRequest::Interrupt : StopRequest::Terminate, number};
}

}  // namespace

struct SignalWatch::PlatformState {
  UniqueHandle ReadEnd;
  UniqueHandle WriteEnd;
  UniqueHandle DeadlineReadEnd;
  UniqueHandle DeadlineWriteEnd;
  std::thread Deadline;

  // Ends the deadline's thread, once; the pipe's write end is non-blocking, and a full pipe
  // already holds bytes for the thread to read first.
  void EndDeadline() noexcept {
    if (DeadlineWriteEnd.Valid()) {
      [[maybe_unused]] const ssize_t written =
          ::write(static_cast<int>(DeadlineWriteEnd.Get()), &EndOfDeadline, 1);
    }
    if (Deadline.joinable()) {
      Deadline.join();
    }
  }
};

SignalWatch::SignalWatch(std::chrono::milliseconds startAnswerGrace)
    : state_(std::make_unique<PlatformState>()) {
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
  watched.store(false);
  StartDeadline(startAnswerGrace);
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

void SignalWatch::StartDeadline(std::chrono::milliseconds grace) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return;
  }
  state_->DeadlineReadEnd.Reset(ends[0]);
  state_->DeadlineWriteEnd.Reset(ends[1]);
  if (::fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
    return;
  }
  try {
    state_->Deadline = std::thread(KeepStartDeadline, ends[0], grace);
  } catch (const std::system_error&) {
    return;  // no deadline: what arrives waits for the loop, as it always may
  }
  deadlinePipe.store(ends[1]);
}

void SignalWatch::Watched() noexcept {
  watched.store(true);
  deadlinePipe.store(-1);
  state_->EndDeadline();
}

SignalWatch::~SignalWatch() {
  if (!state_->WriteEnd.Valid()) {
    return;
  }
  deadlinePipe.store(-1);
  state_->EndDeadline();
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
