// The console's control events in place of POSIX signals. Windows calls the handler on a
// thread of its own, so it may lock: it queues the event under a mutex and sets an auto-reset
// event, ReadyHandle(). The window waits on that event (RegisterWaitForSingleObject) and
// posts itself a message, so the answer runs on the main thread, in modal loops too.
//
// Ctrl+C is the user's interrupt (SIGINT's number); Ctrl+Break ends the program like SIGTERM
// does on POSIX, with mingw's SIGBREAK number; closing the console is the terminal going away
// (SIGHUP's number); logoff and shutdown end it with SIGTERM's number. For the last three the
// system ends the process as soon as the handler returns, so the handler holds on while the
// main thread ends the program with its own exit status.
//
// The start's deadline needs no thread of its own: the handler's thread waits for the loop to
// say that it watches.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "base/error_line.h"
#include "base/errors.h"
#include "base/native_handle_win32.h"
#include "startup/signal_watch.h"

namespace velmora {
namespace {

constexpr int InterruptNumber = 2;
constexpr int HangUpNumber = 1;
constexpr int TerminateNumber = 15;
constexpr int BreakNumber = 21;
// Longer than the system waits for a console that closes (5 s) or a session that ends.
constexpr DWORD EndingWaitMs = 30000;

struct WatchState {
  std::mutex Lock;
  std::vector<StopSignal> Arrived;
  HANDLE Ready = nullptr;
  std::atomic<bool> Watched{false};
  std::atomic<std::chrono::milliseconds::rep> GraceMs{StartAnswerGrace.count()};
};

// Until a loop watches, the start's grace for it to begin; then the process ends as the loop
// would have ended it.
void AwaitStartAnswer(const WatchState& state, int number) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(state.GraceMs.load());
  while (!state.Watched.load()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      WriteErrorLine(UnansweredStopLine(number));
      ExitProcess(static_cast<UINT>(128 + number));
    }
    Sleep(20);
  }
}

// The one watch's state for the handler; null when no watch exists.
std::atomic<WatchState*> current{nullptr};

BOOL WINAPI OnControlEvent(DWORD type) {
  StopSignal signal{StopRequest::Terminate, TerminateNumber};
  bool ending = false;
  switch (type) {
    case CTRL_C_EVENT:
      signal = {StopRequest::Interrupt, InterruptNumber};
      break;
    case CTRL_BREAK_EVENT:
      signal.Number = BreakNumber;
      break;
    case CTRL_CLOSE_EVENT:
      signal.Number = HangUpNumber;
      ending = true;
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ending = true;
      break;
    default:
      return FALSE;
  }
  WatchState* state = current.load();
  if (state == nullptr) {
    return FALSE;
  }
  {
    const std::lock_guard<std::mutex> guard(state->Lock);
    state->Arrived.push_back(signal);
    SetEvent(state->Ready);
  }
  AwaitStartAnswer(*state, signal.Number);
  if (ending) {
    Sleep(EndingWaitMs);
  }
  return TRUE;
}

// Static, not the watch's own: the system may still be running a handler thread after the
// watch is gone, and that thread must find valid memory.
WatchState& SharedState() {
  static WatchState state;
  return state;
}

}  // namespace

struct SignalWatch::PlatformState {
  UniqueHandle Ready;  // the event WatchState::Ready names while this watch exists
};

SignalWatch::SignalWatch(std::chrono::milliseconds startAnswerGrace)
    : state_(std::make_unique<PlatformState>()) {
  WatchState& state = SharedState();
  if (current.load() != nullptr) {
    throw Exception("only one signal watch may exist at a time");
  }
  HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (ready == nullptr) {
    return;
  }
  state_->Ready = OwnedHandle(ready);
  {
    const std::lock_guard<std::mutex> guard(state.Lock);
    state.Arrived.clear();
    state.Ready = ready;
  }
  StartDeadline(startAnswerGrace);
  current.store(&state);
  if (!SetConsoleCtrlHandler(OnControlEvent, TRUE)) {
    current.store(nullptr);
    state_->Ready.Reset();
  }
}

SignalWatch::~SignalWatch() {
  if (!state_->Ready.Valid()) {
    return;
  }
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
  WatchState& state = SharedState();
  current.store(nullptr);
  const std::lock_guard<std::mutex> guard(state.Lock);
  state.Ready = nullptr;
  state.Arrived.clear();
}

std::vector<StopSignal> SignalWatch::TakeArrived() {
  std::vector<StopSignal> arrived;
  if (!state_->Ready.Valid()) {
    return arrived;
  }
  WatchState& state = SharedState();
  const std::lock_guard<std::mutex> guard(state.Lock);
  arrived.swap(state.Arrived);
  return arrived;
}

void SignalWatch::StartDeadline(std::chrono::milliseconds grace) {
  WatchState& state = SharedState();
  state.GraceMs.store(grace.count());
  state.Watched.store(false);
}

void SignalWatch::Watched() noexcept {
  SharedState().Watched.store(true);
}

NativeHandle SignalWatch::ReadyHandle() const noexcept {
  return state_->Ready.Get();
}

}  // namespace velmora
