#include "ui/win32/progress_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/os_error.h"
#include "base/utf8_text.h"
#include "base/wide_text.h"
#include "exec/running_children.h"
#include "ui/accessible_text.h"
#include "ui/progress_tip.h"
#include "ui/win32/key_state.h"
#include "ui/window_design.h"
#include "ui/window_place.h"

namespace velmora {
namespace {

constexpr wchar_t ClassName[] = L"VelmoraVisMain";
constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
// More than any screen shows on one line, in the narrowest characters.
constexpr std::size_t LabelBytes = 16 * 1024;
constexpr wchar_t Ellipsis = L'\u2026';

WNDCLASSEXW ClassDescription() {
  WNDCLASSEXW description{};
  description.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  description.hIconSm = description.hIcon;
  description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  description.lpszClassName = ClassName;
  return description;
}

// Registered with the first window, for the rest of the program.
const WindowClass& ProgressWindowClass() {
  static const WindowClass windowClass(ClassDescription());
  return windowClass;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : DesignDpi;
  if (screen != nullptr) {
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? dpi : DesignDpi;
}

// The time between two draws of the worker's changes on this screen, in milliseconds
// (FramePeriodMs).
UINT ScreenFrameMs() {
  HDC screen = GetDC(nullptr);
  const int rate = screen != nullptr ? GetDeviceCaps(screen, VREFRESH) : 0;
  if (screen != nullptr) {
    ReleaseDC(nullptr, screen);
  }
  const auto frame = static_cast<UINT>(FramePeriodMs(rate));
  return frame < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : frame;
}

// The design's pixels at 96 dots per inch scaled to `dpi`.
int ScaledPixels(int designPixels, int dpi) {
  return MulDiv(designPixels, dpi, DesignDpi);
}

// The frame around the designed client area at the designed place, at `dpi`, moved inside the
// work area of the monitor that holds most of it (the nearest when none does).
ScreenRect OpeningPlace(int dpi) {
  RECT frame{0, 0, ScaledPixels(DesignClientWidth, dpi), ScaledPixels(DesignClientHeight, dpi)};
  AdjustWindowRectEx(&frame, WindowStyle, FALSE, WS_EX_TOPMOST);
  OffsetRect(&frame, ScaledPixels(DesignLeft, dpi) - frame.left,
             ScaledPixels(DesignTop, dpi) - frame.top);
  const ScreenRect designed{frame.left, frame.top, frame.right - frame.left,
                            frame.bottom - frame.top};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return designed;
  }
  const RECT& work = monitor.rcWork;
  return FitInside(designed, {work.left, work.top, work.right - work.left, work.bottom - work.top});
}

}  // namespace

FormLayout LayoutFor(int dpi, int clientWidth, int clientHeight) {
  const auto scaled = [dpi](int designPixels) { return ScaledPixels(designPixels, dpi); };
  const auto place = [](int left, int top, int width, int height) {
    return ControlPlace{left, top, width > 0 ? width : 0, height > 0 ? height : 0};
  };
  // Stacked from the top as the form resource aligns them: 5 + 15 + 25 + 15 + 10 + 20 + 5,
  // then the log area down to 5 above the bottom.
  FormLayout layout;
  layout.MainCaption = place(scaled(5), scaled(5), clientWidth - scaled(10), scaled(15));
  layout.CurrentTask = place(scaled(10), scaled(45), clientWidth - scaled(20), scaled(15));
  layout.Progress = place(scaled(5), scaled(70), clientWidth - scaled(10), scaled(20));
  layout.Log = place(scaled(5), scaled(95), clientWidth - scaled(10), clientHeight - scaled(100));
  return layout;
}

std::wstring LabelText(const std::string& utf8) {
  std::size_t end = utf8.size() < LabelBytes ? utf8.size() : LabelBytes;
  while (end < utf8.size() && end > 0 && IsContinuationByte(utf8[end])) {
    --end;
  }
  std::wstring text = WideFromUtf8(std::string_view(utf8).substr(0, end));
  for (wchar_t& unit : text) {
    if (unit == L'\r' || unit == L'\n' || unit == L'\t') {
      unit = L' ';
    }
  }
  if (end < utf8.size()) {
    text += Ellipsis;
  }
  return text;
}

std::wstring ProgressValue(HWND progress) {
  const auto position = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
  const auto maximum = static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
  return WideFromUtf8(ProgressValueText(position, maximum));
}

ProgressWindow::ProgressWindow(std::vector<std::string> arguments, CommandRunner runner,
                               IErrorBox& errorBox, std::ostream& errorOutput,
                               std::optional<int> dpi, CommandStopper stopper) {
  const WindowClass& windowClass = ProgressWindowClass();
  dpi_ = dpi.value_or(ScreenDpi());
  frameMs_ = ScreenFrameMs();
  const ScreenRect place = OpeningPlace(dpi_);
  // The design-time caption, cleared by FormCreate.
  window_ = windowClass.Create(*this, WS_EX_TOPMOST, L"VisMain", WindowStyle, place.Left, place.Top,
                               place.Width, place.Height, nullptr);
  taskbar_.emplace(window_);
  balloon_.emplace(window_);
  MakeControls();
  MakeProgressTip();
  Layout();
  log_ = std::make_unique<EditLogView>(controls_.Log);
  logMenu_ = std::make_unique<LogSaveMenu>(controls_.Log, *log_);
  RunControllerParts parts;
  parts.View = this;
  parts.ErrorBox = &errorBox;
  parts.Runner = std::move(runner);
  parts.Arguments = std::move(arguments);
  parts.ErrorOutput = &errorOutput;
  parts.StopCommands = std::move(stopper);
  run_.emplace(std::make_shared<LockedHandOver>(), std::move(parts));
  // Ends with the window.
  SetTimer(window_, ProgressTipTimer, ProgressTipPeriodMs, nullptr);
  SetTimer(window_, TaskWindowsTimer, TaskWindowsPeriodMs, nullptr);
}

ProgressWindow::~ProgressWindow() {
  // Waits for a worker's event that runs; none runs after this. The controller itself goes
  // after the window.
  if (run_) {
    run_->Close();
  }
  signalWake_.reset();
  logMenu_.reset();
  log_.reset();
  progressAccessible_.reset();
  logAccessible_.reset();
  balloon_.reset();
  if (window_ != nullptr) {
    ownerDestroying_ = true;
    DestroyWindow(window_);
  }
}

void ProgressWindow::MakeControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto child = [&](DWORD exStyle, const wchar_t* type, const wchar_t* text, DWORD style) {
    HWND control = CreateWindowExW(exStyle, type, text, WS_CHILD | style, 0, 0, 0, 0, window_,
                                   nullptr, instance, nullptr);
    if (control == nullptr) {
      ThrowOSError(GetLastError());
    }
    return control;
  };
  constexpr DWORD LabelStyle = WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX;
  controls_.MainCaption = child(0, WC_STATICW, L"Descriptif principal", LabelStyle);
  // A progress bar draws no text: its own is its name, for a client that reads only that.
  const std::wstring progressName = WideFromUtf8(ProgressAccessibleName);
  controls_.Progress = child(0, PROGRESS_CLASSW, progressName.c_str(), WS_VISIBLE);
  controls_.CurrentTask = child(0, WC_STATICW, L"LabelCurrentTask", LabelStyle);
  // No word wrap: a wrapping edit control measures every line again on each resize, which takes
  // seconds once it holds a few megabytes.
  controls_.Log = child(WS_EX_CLIENTEDGE, WC_EDITW, L"MemoLog",
                        WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                            ES_AUTOHSCROLL | ES_WANTRETURN);

  // The window and the labels are named by their texts; the log area's text is the log.
  progressAccessible_ =
      std::make_unique<AccessibleControl>(controls_.Progress, progressName, ProgressValue);
  logAccessible_ =
      std::make_unique<AccessibleControl>(controls_.Log, WideFromUtf8(LogAccessibleName));

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
  }
  if (font_) {
    for (HWND control : {controls_.MainCaption, controls_.CurrentTask, controls_.Log}) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
  }
}

void ProgressWindow::MakeProgressTip() {
  // An owned pop-up: it goes with the window.
  controls_.ProgressTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
  if (controls_.ProgressTip == nullptr) {
    ThrowOSError(GetLastError());
  }
  std::wstring none;
  TTTOOLINFOW tool{};
  // The size every version of the common controls takes.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(controls_.Progress);
  tool.lpszText = none.data();
  if (SendMessageW(controls_.ProgressTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) ==
      FALSE) {
    ThrowOSError(GetLastError());
  }
}

void ProgressWindow::ShowProgressTip() {
  const std::optional<std::string> tip = ProgressTipAtTick(run_ ? &*run_ : nullptr, *this);
  if (!tip) {
    return;
  }
  std::wstring text = WideFromUtf8(*tip);
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(controls_.Progress);
  tool.lpszText = text.data();
  SendMessageW(controls_.ProgressTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ProgressWindow::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  const FormLayout layout = LayoutFor(dpi_, client.right, client.bottom);
  const auto place = [](HWND control, const ControlPlace& at) {
    MoveWindow(control, at.Left, at.Top, at.Width, at.Height, TRUE);
  };
  place(controls_.MainCaption, layout.MainCaption);
  place(controls_.CurrentTask, layout.CurrentTask);
  place(controls_.Progress, layout.Progress);
  place(controls_.Log, layout.Log);
}

void ProgressWindow::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  run_->Show();
}

int ProgressWindow::ExitStatus() const {
  return run_->ExitStatus();
}

RunOutcome ProgressWindow::Outcome() const {
  return run_->Outcome();
}

void ProgressWindow::Interrupt() {
  run_->Interrupt();
}

void ProgressWindow::Terminate(int signalNumber) {
  run_->Terminate(signalNumber);
}

void ProgressWindow::WatchSignals(const SignalWatch& watch, std::function<void()> answer) {
  stopAnswer_ = std::move(answer);
  signalWake_ = SignalWake::For(watch, window_, StopMessage);
}

LRESULT ProgressWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Until CreateWindowExW returns and from WM_DESTROY on, the messages are the system's alone.
  if (window_ == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (run_) {
        const ShiftState shift = ShiftStateOf(HeldKeysNow());
        run_->KeyDown(shift);
      }
      // Alt+F4 and the system menu's keys keep working.
      if (message == WM_KEYDOWN) {
        return 0;
      }
      break;
    }
    case WM_CLOSE: {
      if (leaving_ || !run_ || !run_->CloseQuery()) {
        return 0;
      }
      Leave();
      return 0;
    }
    case EndBalloon::CallbackMessage:
      if (leaving_ && EndBalloon::BalloonGone(lParam)) {
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      if (!ownerDestroying_) {
        PostQuitMessage(0);
      }
      return 0;
    case ChangesMessage:
      TakeWorkerChanges();
      return 0;
    case TaskbarMessage:
      taskbarAsked_ = false;
      ShowTaskbarProgress();
      return 0;
    case StopMessage:
      if (stopAnswer_) {
        stopAnswer_();
      }
      return 0;
    case WM_TIMER:
      if (wParam == ProgressTipTimer) {
        ShowProgressTip();
        return 0;
      }
      if (wParam == FrameTimer) {
        FrameEnded();
        return 0;
      }
      if (wParam == BalloonTimer) {
        DestroyWindow(window_);
        return 0;
      }
      if (wParam == TaskWindowsTimer) {
        KeepTaskWindowsAbove();
        return 0;
      }
      break;
    default:
      if (message != 0 && message == TaskbarProgress::ButtonMessage()) {
        taskbar_->ButtonCreated();
        return 0;
      }
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void ProgressWindow::Leave() {
  if (!balloon_->Showing() || SetTimer(window_, BalloonTimer, EndBalloon::HoldMs, nullptr) == 0) {
    DestroyWindow(window_);
    return;
  }
  // The balloon goes with its icon, and the icon with the window.
  leaving_ = true;
  ShowWindow(window_, SW_HIDE);
}

void ProgressWindow::KeepTaskWindowsAbove() {
  if (!taskWindows_.AnyPromoted() && !AnyCommandRunning()) {
    return;
  }
  struct Listing {
    HWND Own;
    std::vector<DesktopWindow> Windows;
  };
  Listing listing{window_, {}};
  // From the top of the z-order down; the windows of this process are never a task's.
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& list = *reinterpret_cast<Listing*>(context);
        if (IsWindowVisible(window) == FALSE) {
          return TRUE;
        }
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        list.Windows.push_back(
            DesktopWindow{.Id = reinterpret_cast<std::uintptr_t>(window),
                          .ProcessId = process == GetCurrentProcessId() ? 0 : process,
                          .Own = window == list.Own});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&listing));
  std::reverse(listing.Windows.begin(), listing.Windows.end());
  const TaskWindowChanges changes = taskWindows_.Update(
      listing.Windows, [](std::uint32_t process) { return BelongsToRunningCommand(process); });
  constexpr UINT Unmoved = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  const auto place = [](std::uint64_t id, HWND after) {
    SetWindowPos(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)), after, 0, 0, 0, 0,
                 Unmoved);
  };
  // Topmost, they come above this window, at the top of the topmost band.
  for (const std::uint64_t id : changes.Promote) {
    place(id, HWND_TOPMOST);
  }
  for (const std::uint64_t id : changes.Raise) {
    place(id, HWND_TOPMOST);
  }
  for (const std::uint64_t id : changes.Release) {
    place(id, HWND_NOTOPMOST);
  }
  if (changes.RaiseOwn) {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, Unmoved);
  }
}

void ProgressWindow::ShowTaskbarProgress() {
  const auto range = [this](WPARAM low) {
    return static_cast<int>(SendMessageW(controls_.Progress, PBM_GETRANGE, low, 0));
  };
  taskbar_->Show(range(TRUE), range(FALSE),
                 static_cast<int>(SendMessageW(controls_.Progress, PBM_GETPOS, 0, 0)), taskFailed_);
}

void ProgressWindow::AskForChanges() {
  if (window_ != nullptr) {
    PostMessageW(window_, ChangesMessage, 0, 0);
  }
}

void ProgressWindow::TakeWorkerChanges() {
  DrawAsked();
  // Short commands change the label, the bar and the log hundreds of times a second, and under
  // Wine each change is drawn at once: what they change meanwhile is drawn when the frame ends.
  if (SetTimer(window_, FrameTimer, frameMs_, nullptr) == 0) {
    // No frames: every change asks again.
    FrameEnded();
  }
}

void ProgressWindow::FrameEnded() {
  if (!DrawFrameEnd()) {
    KillTimer(window_, FrameTimer);
  }
}

void ProgressWindow::Draw(ViewChanges changes) {
  if (window_ == nullptr) {
    // The controls went with the window.
    return;
  }
  if (changes.Caption) {
    SetWindowTextW(window_, WideFromUtf8(*changes.Caption).c_str());
  }
  if (changes.MainCaption) {
    SetWindowTextW(controls_.MainCaption, LabelText(*changes.MainCaption).c_str());
  }
  if (changes.CurrentTaskCaption) {
    SetWindowTextW(controls_.CurrentTask, LabelText(*changes.CurrentTaskCaption).c_str());
  }
  if (changes.ProgressMin || changes.ProgressMax) {
    const auto drawn = [this](WPARAM low) {
      return static_cast<int>(SendMessageW(controls_.Progress, PBM_GETRANGE, low, 0));
    };
    SendMessageW(controls_.Progress, PBM_SETRANGE32,
                 static_cast<WPARAM>(changes.ProgressMin.value_or(drawn(TRUE))),
                 changes.ProgressMax.value_or(drawn(FALSE)));
  }
  if (changes.ProgressPosition) {
    SendMessageW(controls_.Progress, PBM_SETPOS, static_cast<WPARAM>(*changes.ProgressPosition), 0);
  }
  log_->Draw(changes);
  taskFailed_ = taskFailed_ || changes.TaskFailed;
  // Posted, not called here: a COM call may run a message loop of its own (Wine's does), which
  // would reach the log view in the middle of this draw. One message for a frame's changes.
  if (changes.ProgressChanged() && !taskbarAsked_) {
    taskbarAsked_ = PostMessageW(window_, TaskbarMessage, 0, 0) != FALSE;
  }
  if (changes.End && changes.End->Notify) {
    balloon_->Show(changes.End->NoticeTitle(), changes.End->Summary(), changes.End->WentWrong());
  }
  if (changes.CloseRequested) {
    // Posted: a close asked for during creation or from inside a handler runs once the message
    // loop is back.
    PostMessageW(window_, WM_CLOSE, 0, 0);
  }
}

void ProgressWindow::ShowLog(bool visible) {
  if (!visible && GetFocus() == controls_.Log) {
    // Key-downs come to the window again, not to a hidden control.
    SetFocus(window_);
  }
  ShowWindow(controls_.Log, visible ? SW_SHOW : SW_HIDE);
}

void ProgressWindow::EndProgram() {
  // From the window's thread only (a show's error box, a termination), whose loop it ends.
  DrawAsked();
  PostQuitMessage(0);
}

}  // namespace velmora
