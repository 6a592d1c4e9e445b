#include "ui/win32/console_loop.h"

#include <utility>

#include "base/os_error.h"

namespace velmora {
namespace {

constexpr wchar_t ClassName[] = L"VelmoraConsoleLoop";
constexpr UINT PostedMessage = WM_APP + 1;
constexpr UINT StopMessage = WM_APP + 2;
constexpr UINT QuitMessage = WM_APP + 3;
constexpr UINT_PTR TickerId = 1;

// Registered with the first loop, for the rest of the program.
const WindowClass& LoopClass() {
  static const WindowClass windowClass([] {
    WNDCLASSEXW description{};
    description.lpszClassName = ClassName;
    return description;
  }());
  return windowClass;
}

void PostOrRaise(HWND window, UINT message) {
  if (!PostMessageW(window, message, 0, 0)) {
    ThrowOSError(GetLastError());
  }
}

}  // namespace

void RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

ConsoleLoop::ConsoleLoop() {
  window_ = LoopClass().Create(*this, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
}

ConsoleLoop::~ConsoleLoop() {
  // No signal's message may come to a window that is gone.
  signalWake_.reset();
  StopTicker();
  DestroyWindow(window_);
}

void ConsoleLoop::Post(std::function<void()> operation) {
  posted_.Post(std::move(operation), [this] { PostOrRaise(window_, PostedMessage); });
}

void ConsoleLoop::Quit() {
  // A message of its own, not PostQuitMessage: that one only reaches the calling thread's
  // queue, and it would overtake what was posted before it.
  PostOrRaise(window_, QuitMessage);
}

void ConsoleLoop::StartTicker(std::chrono::milliseconds period, std::function<void()> tick) {
  tick_ = std::move(tick);
  // Setting the same timer again replaces it.
  if (SetTimer(window_, TickerId, static_cast<UINT>(period.count()), nullptr) == 0) {
    tick_ = nullptr;
    ThrowOSError(GetLastError());
  }
}

void ConsoleLoop::StopTicker() {
  if (tick_) {
    KillTimer(window_, TickerId);
    tick_ = nullptr;
  }
}

void ConsoleLoop::WatchSignals(const SignalWatch& watch, std::function<void()> answer) {
  stopAnswer_ = std::move(answer);
  signalWake_ = SignalWake::For(watch, window_, StopMessage);
}

LRESULT ConsoleLoop::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PostedMessage:
      posted_.RunAll();
      return 0;
    case StopMessage:
      if (stopAnswer_) {
        stopAnswer_();
      }
      return 0;
    case QuitMessage:
      PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      if (wParam == TickerId && tick_) {
        tick_();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace velmora
