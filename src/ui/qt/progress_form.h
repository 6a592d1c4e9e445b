// The Qt form of the progress window: it draws what RunController asks for and forwards the
// window's events to it. The layout comes from progress_form.ui.
//
// The worker's events run on the worker, under the lock of the form's LockedRun
// (run/locked_run.h), through which goes every call of the form's own into RunController. What
// they ask of the view is recorded by its QueuedView and drawn on the window's thread at most
// once a frame: nothing wakes that thread for each task, and the worker waits for no wake-up.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/command_runner.h"
#include "run/locked_run.h"
#include "run/progress_view.h"
#include "ui/qt/log_save.h"
#include "ui/qt/log_view.h"
#include "ui/qt/own_title_bar.h"
#include "ui/qt/task_windows_x11.h"
#include "ui/qt/window_stacking.h"
#include "ui/queued_view.h"

namespace Ui {
class ProgressFormLayout;
}

namespace velmora {

class RunController;

class ProgressForm : public QWidget, private QueuedView {
  Q_OBJECT

 public:
  // Builds the form and runs FormCreate. `errorBox` and `errorOutput` must outlive the form.
  ProgressForm(std::vector<std::string> arguments, CommandRunner runner, IErrorBox& errorBox,
               std::ostream& errorOutput, CommandStopper stopper = {}, QWidget* parent = nullptr);
  ~ProgressForm() override;
  ProgressForm(const ProgressForm&) = delete;
  ProgressForm& operator=(const ProgressForm&) = delete;

  // Once the run has ended: the worker's events change it until then.
  const RunController& Controller() const { return run_->Controller(); }
  int ExitStatus() const;
  LogView& Log() { return *log_; }
  LogSaveMenu& LogMenu() { return *logMenu_; }
  const Ui::ProgressFormLayout& Controls() const { return *ui_; }
  // The process's stop signals, answered as RunController says.
  void Interrupt();
  void Terminate(int signalNumber);
  // Before the first show: how the window asks a window manager that cannot keep it on top to
  // float it (ui/qt/window_stacking.h).
  void AskToFloat(FloatRequest request);
  // Before the first show, where the compositor draws no title bar: the window draws its own
  // above the designed client area (ui/qt/own_title_bar.h) instead of Qt's.
  void UseOwnTitleBar();
  // Null unless UseOwnTitleBar was called.
  OwnTitleBar* TitleBar() { return titleBar_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  // A change from another thread has asked for the window's thread.
  void TakeWorkerChanges();
  void FrameEnded();

 private:
  // Moves the window (its frame) wholly inside the available geometry of its screen.
  void FitOnScreen();
  // The screen the frame lies on.
  QScreen* ScreenOfFrame() const;
  // Fits the window once more when a window manager first frames it after it was shown, if the
  // frame then crosses the available geometry; after that, the window stays where it is put.
  void FitOnceFramed();
  void Draw(ViewChanges changes) override;
  void AskForChanges() override;
  void ShowLog(bool visible) override;
  void EndProgram() override;
  // The progress bar's tooltip and accessible description while a task runs.
  void ShowProgressTip();
  // The bar's position, and whether a task has failed, as the launcher's progress.
  void ShowLauncherProgress();
  // Fixes the size the window maps with, until its first frame is on the display.
  void HoldSizeUntilShown();
  void ReleaseHeldSize();

  std::unique_ptr<Ui::ProgressFormLayout> ui_;
  std::unique_ptr<LogView> log_;
  std::unique_ptr<LogSaveMenu> logMenu_;
  // Runs while a frame drawn from the worker's changes lasts; the next ones wait for its end.
  QTimer frameTimer_;
  std::optional<LockedRun> run_;
  QTimer progressTipTimer_;
  // On X: a task's own windows kept above the window, looked at every TaskWindowsPeriodMs.
  std::unique_ptr<X11TaskWindows> taskWindows_;
  QTimer taskWindowsTimer_;
  // Shown before a window manager gave the window its frame.
  bool awaitingFrame_ = false;
  bool taskFailed_ = false;
  FloatRequest floatRequest_ = FloatRequest::None;
  // The platform window's size is fixed until its first frame is shown.
  bool sizeHeld_ = false;
  std::unique_ptr<OwnTitleBar> titleBar_;
};

// The state of a key-down as the controller sees it. X11 reports the modifiers as they were
// before the key went down, so a modifier key adds its own modifier here.
ShiftState ShiftStateOf(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace velmora
