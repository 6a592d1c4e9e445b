// The Qt form of the progress window: it draws what TVisMain asks for and forwards the
// window's events to it. The layout comes from uvismain.ui.
//
// The worker's events run on the worker, under a LockedHandOver whose lock the form takes
// around every call of its own into TVisMain. What they ask of the view is recorded by its
// QueuedView and drawn on the window's thread at most once a frame: nothing wakes that thread
// for each task, and the worker waits for no wake-up.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "run/command_runner.h"
#include "run/locked_hand_over.h"
#include "run/vismain_view.h"
#include "ui/qt/log_save.h"
#include "ui/qt/log_view.h"
#include "ui/queued_view.h"

namespace Ui {
class VisMain;
}

namespace velmora {

class TVisMain;

class VisMainForm : public QWidget, private QueuedView {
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
  void Draw(ViewChanges changes) override;
  void AskForChanges() override;
  void ShowLog(bool visible) override;
  void EndProgram() override;
  // The progress bar's tooltip and accessible description while a task runs.
  void ShowProgressTip();

  std::unique_ptr<Ui::VisMain> ui_;
  std::unique_ptr<LogView> log_;
  std::unique_ptr<LogSaveMenu> logMenu_;
  // Runs while a frame drawn from the worker's changes lasts; the next ones wait for its end.
  QTimer frameTimer_;
  std::shared_ptr<LockedHandOver> handOver_ = std::make_shared<LockedHandOver>();
  std::unique_ptr<TVisMain> behaviour_;
  QTimer progressTipTimer_;
};

// The state of a key-down as the behaviour sees it. X11 reports the modifiers as they were
// before the key went down, so a modifier key adds its own modifier here.
ShiftState ShiftStateOf(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace velmora
