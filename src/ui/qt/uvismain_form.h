// The Qt form of the progress window: it draws what TVisMain asks for and forwards the
// window's events to it. The layout comes from uvismain.ui.
//
// The worker's events run on the worker, under a LockedHandOver whose lock the form takes
// around every call of its own into TVisMain. What they ask of the view is recorded in a
// ViewChangeQueue and drawn on the window's thread at most once a frame: nothing wakes that
// thread for each task, and the worker waits for no wake-up.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "run/command_runner.h"
#include "run/locked_hand_over.h"
#include "run/vismain_view.h"
#include "ui/qt/log_save.h"
#include "ui/qt/log_view.h"
#include "ui/view_changes.h"

namespace Ui {
class VisMain;
}

namespace velmora {

class TVisMain;

class VisMainForm : public QWidget, private IVisMainView {
  Q_OBJECT

 public:
  // Builds the form and runs FormCreate. `errorBox` and `errorOutput` must outlive the form.
  VisMainForm(std::vector<std::string> arguments, CommandRunner runner, IErrorBox& errorBox,
              std::ostream& errorOutput, CommandStopper stopper = {}, QWidget* parent = nullptr);
  ~VisMainForm() override;
  VisMainForm(const VisMainForm&) = delete;
  VisMainForm& operator=(const VisMainForm&) = delete;

  // Once the run has ended: the worker's events change it until then.
  const TVisMain& Behaviour() const { return *behaviour_; }
  int ExitStatus() const;
  LogView& Log() { return *log_; }
  LogSaveMenu& LogMenu() { return *logMenu_; }
  const Ui::VisMain& Controls() const { return *ui_; }
  // The process's stop signals, answered as TVisMain says.
  void Interrupt();
  void Terminate(int signalNumber);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  // A change from another thread has asked for the window's thread.
  void TakeWorkerChanges();
  void FrameEnded();

 private:
  // Moves the window (its frame) wholly inside the available geometry of its screen.
  void FitOnScreen();
  void SetCaption(const std::string& text) override;
  void SetMainCaption(const std::string& text) override;
  void SetCurrentTaskCaption(const std::string& text) override;
  void ClearLog() override;
  void AppendLog(std::string text) override;
  bool LogVisible() const override;
  void SetLogVisible(bool visible) override;
  void SetProgressMin(int value) override;
  void SetProgressMax(int value) override;
  void SetProgressPosition(int value) override;
  int ProgressPosition() const override;
  void RequestClose() override;
  void Pause(int milliseconds) override;
  void EndProgram() override;
  // The progress bar's tooltip and accessible description while a task runs.
  void ShowProgressTip();
  // Records a change of the view; on the window's thread it is drawn at once, with what waits.
  template <typename Change>
  void Record(Change&& change);
  void Draw(ViewChanges changes);

  std::unique_ptr<Ui::VisMain> ui_;
  std::unique_ptr<LogView> log_;
  std::unique_ptr<LogSaveMenu> logMenu_;
  const std::thread::id windowThread_ = std::this_thread::get_id();
  ViewChangeQueue changes_;
  // Runs while a frame drawn from the worker's changes lasts; the next ones wait for its end.
  QTimer frameTimer_;
  // What the behaviour reads back, kept here since the worker may not read the widgets.
  int progressPosition_ = 0;
  bool logVisible_ = false;
  std::shared_ptr<LockedHandOver> handOver_ = std::make_shared<LockedHandOver>();
  std::unique_ptr<TVisMain> behaviour_;
  QTimer progressTipTimer_;
};

// The state of a key-down as the behaviour sees it. X11 reports the modifiers as they were
// before the key went down, so a modifier key adds its own modifier here.
ShiftState ShiftStateOf(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace velmora
