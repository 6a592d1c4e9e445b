// The native progress window of the Windows build: it draws what RunController asks for and
// forwards the window's messages to it. Windows build only.
//
// The layout is the form resource's (two labels, a progress bar and a multi-line edit control,
// hidden at start), in pixels at 96 dots per inch scaled to the screen's; the window stays on
// top, is sizeable and has no minimise button.
//
// The worker's events run on the worker, under the lock of the window's LockedRun
// (run/locked_run.h), through which goes every call of the window's own into RunController;
// the hand-over closes as soon as a close is allowed and when the window goes, so a worker
// still running afterwards never reaches the window.
// The controls belong to the window's thread: what the worker's events ask of the view is
// recorded by its QueuedView, whose first change posts ChangesMessage, and drawn there at most
// once a display frame.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/locked_run.h"
#include "startup/signal_watch.h"
#include "ui/queued_view.h"
#include "ui/task_windows.h"
#include "ui/win32/accessible_control.h"
#include "ui/win32/com_owner.h"
#include "ui/win32/edit_log_view.h"
#include "ui/win32/end_balloon.h"
#include "ui/win32/log_save_menu.h"
#include "ui/win32/signal_wake.h"
#include "ui/win32/taskbar_progress.h"
#include "ui/win32/window_class.h"
#include "ui/window_place.h"

namespace velmora {

// Where a control stands in the window's client area, in pixels.
using ControlPlace = ScreenRect;

struct FormLayout {
  ControlPlace MainCaption;
  ControlPlace CurrentTask;
  ControlPlace Progress;
  ControlPlace Log;
  bool operator==(const FormLayout&) const = default;
};

// The controls' places in a client area of `clientWidth` by `clientHeight` at `dpi`: stacked
// from the top, each as wide as the client area less its margins, the log area down to the
// bottom margin; a client area too small for a control leaves it with no width or height.
FormLayout LayoutFor(int dpi, int clientWidth, int clientHeight);

class ProgressWindow : private QueuedView, private IWindowMessages {
 public:
  // Changes from another thread wait in the queue.
  static constexpr UINT ChangesMessage = WM_APP + 1;
  static constexpr UINT StopMessage = WM_APP + 2;
  // The bar's latest state for the taskbar button, asked for by a draw.
  static constexpr UINT TaskbarMessage = WM_APP + 4;
  // Renews the progress bar's tooltip while a task runs.
  static constexpr UINT_PTR ProgressTipTimer = 1;
  // Ends a display frame drawn from the worker's changes; the next ones wait for it.
  static constexpr UINT_PTR FrameTimer = 2;
  // Ends the wait of a closed window for its balloon (EndBalloon::HoldMs).
  static constexpr UINT_PTR BalloonTimer = 3;
  // Looks at the desktop's windows for a running task's own (TaskWindowsPeriodMs).
  static constexpr UINT_PTR TaskWindowsTimer = 4;

  struct Controls {
    HWND MainCaption = nullptr;
    HWND CurrentTask = nullptr;
    HWND Progress = nullptr;
    HWND Log = nullptr;
    // The tooltip control over the progress bar; the window owns it.
    HWND ProgressTip = nullptr;
  };

  // Makes the window, hidden, and runs FormCreate. `errorBox` and `errorOutput` must outlive
  // the form. The window is scaled to `dpi`, by default the screen's. Raises Exception when
  // the window cannot be made.
  ProgressWindow(std::vector<std::string> arguments, CommandRunner runner, IErrorBox& errorBox,
                 std::ostream& errorOutput, std::optional<int> dpi = std::nullopt,
                 CommandStopper stopper = {});
  ~ProgressWindow() override;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Shows the window, then runs FormShow (the first time).
  void Show();
  // Whether the window still exists (a close that was allowed destroys it).
  bool Exists() const { return window_ != nullptr; }
  HWND Window() const { return window_; }
  const Controls& ControlWindows() const { return controls_; }
  EditLogView& Log() { return *log_; }
  const TaskbarProgress& Taskbar() const { return *taskbar_; }
  const EndBalloon& Balloon() const { return *balloon_; }
  // Once the run has ended: the worker's events change it until then.
  const RunController& Controller() const { return run_->Controller(); }
  int ExitStatus() const;
  RunOutcome Outcome() const;
  void Interrupt();
  void Terminate(int signalNumber);

  // Calls `answer` on this window's thread whenever the watch's handle is set.
  void WatchSignals(const SignalWatch& watch, std::function<void()> answer);

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void MakeControls();
  void MakeProgressTip();
  // The progress bar's tooltip text for the task that runs ("Task N of M, elapsed ...").
  void ShowProgressTip();
  void Layout();
  // ChangesMessage: draws what waits and starts a frame.
  void TakeWorkerChanges();
  // FrameTimer: draws what came during the frame, or ends the frames when nothing did.
  void FrameEnded();
  // The bar as the taskbar button's progress.
  void ShowTaskbarProgress();
  // An allowed close: the window goes, at once or, while its balloon shows, once that has gone.
  void Leave();
  // A running task's own windows above this one (TaskWindows), through the z-order.
  void KeepTaskWindowsAbove();

  void Draw(ViewChanges changes) override;
  void AskForChanges() override;
  void ShowLog(bool visible) override;
  void EndProgram() override;

  struct FontDeleter {
    void operator()(HFONT font) const noexcept { DeleteObject(font); }
  };

  // Before the window, which serves accessible objects on this thread, and after it.
  ComApartment apartment_;
  HWND window_ = nullptr;
  Controls controls_;
  int dpi_ = 96;
  UINT frameMs_ = USER_TIMER_MINIMUM;
  bool ownerDestroying_ = false;
  std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
  std::unique_ptr<EditLogView> log_;
  std::unique_ptr<LogSaveMenu> logMenu_;
  std::unique_ptr<AccessibleControl> progressAccessible_;
  std::unique_ptr<AccessibleControl> logAccessible_;
  std::optional<LockedRun> run_;
  std::function<void()> stopAnswer_;
  std::unique_ptr<SignalWake> signalWake_;
  // Made with the window.
  std::optional<TaskbarProgress> taskbar_;
  bool taskFailed_ = false;
  bool taskbarAsked_ = false;  // TaskbarMessage posted, not handled yet
  std::optional<EndBalloon> balloon_;
  bool leaving_ = false;  // closed, waiting for the balloon to go
  TaskWindows taskWindows_;
};

// The text a one-line label shows: its first characters with line breaks as blanks.
std::wstring LabelText(const std::string& utf8);

// The progress bar's value for a screen reader: "N of M" from its position and maximum.
std::wstring ProgressValue(HWND progress);

}  // namespace velmora
