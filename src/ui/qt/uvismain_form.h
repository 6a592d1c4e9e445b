// The Qt form of the progress window: it draws what TVisMain asks for and forwards the
// window's events to it. The layout comes from uvismain.ui.
//
// The worker reaches this form only through TVisMain's hand-over, which wakes the form with a
// queued call.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/command_runner.h"
#include "run/vismain_view.h"
#include "ui/qt/log_save.h"
#include "ui/qt/log_view.h"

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
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  void RunHandOver();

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
  // Holds the window's painting back until the display's next frame, if it is not held yet.
  void HoldPaintingForAFrame();
  // Gives the current task's label the caption kept back while painting was held.
  void ShowHeldCaption();

  std::unique_ptr<Ui::VisMain> ui_;
  std::unique_ptr<LogView> log_;
  std::unique_ptr<LogSaveMenu> logMenu_;
  std::unique_ptr<TVisMain> behaviour_;
  QTimer progressTipTimer_;
  bool paintingHeld_ = false;
  std::optional<std::string> heldCaption_;
};

// The state of a key-down as the behaviour sees it. X11 reports the modifiers as they were
// before the key went down, so a modifier key adds its own modifier here.
ShiftState ShiftStateOf(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace velmora
