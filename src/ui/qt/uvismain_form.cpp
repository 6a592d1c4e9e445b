#include "ui/qt/uvismain_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <utility>

#include "run/uvismain.h"
#include "ui/accessible_text.h"
#include "ui/progress_tip.h"
#include "ui/qt/text_head.h"
#include "ui/window_design.h"
#include "ui/window_place.h"
#include "ui_uvismain.h"

namespace velmora {
namespace {

// More than any title bar shows.
constexpr qsizetype CaptionUnits = 1024;

// The title as it is: Qt takes "[*]" in a caption for its window-modified mark and "[*][*]"
// for a literal "[*]".
QString CaptionText(const std::string& title) {
  QString caption = WithEllipsis(Utf8Head(title, CaptionUnits));
  caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return caption;
}

}  // namespace

ShiftState ShiftStateOf(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  switch (key) {
    case Qt::Key_Shift:
      modifiers |= Qt::ShiftModifier;
      break;
    case Qt::Key_Control:
      modifiers |= Qt::ControlModifier;
      break;
    case Qt::Key_Alt:
      modifiers |= Qt::AltModifier;
      break;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      modifiers |= Qt::MetaModifier;
      break;
    default:
      break;
  }
  ShiftState state = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    state = state | ShiftKey::Shift;
  }
  if (modifiers.testFlag(Qt::ControlModifier)) {
    state = state | ShiftKey::Ctrl;
  }
  if (modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::GroupSwitchModifier)) {
    state = state | ShiftKey::Alt;
  }
  if (modifiers.testFlag(Qt::MetaModifier)) {
    state = state | ShiftKey::Meta;
  }
  if (buttons != Qt::NoButton) {
    state = state | ShiftKey::Other;
  }
  return state;
}

VisMainForm::VisMainForm(std::vector<std::string> arguments, CommandRunner runner,
                         IErrorBox& errorBox, std::ostream& errorOutput, CommandStopper stopper,
                         QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::VisMain>()) {
  ui_->setupUi(this);
  // The window's accessible name is its caption; the bar and the log area show no text of
  // their own to be named by.
  ui_->ProgressBarMain->setAccessibleName(QString::fromUtf8(ProgressAccessibleName));
  ui_->MemoLog->setAccessibleName(QString::fromUtf8(LogAccessibleName));
  // The designed place; uic keeps only the size of a top-level form.
  move(DesignLeft, DesignTop);
  FitOnScreen();
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  log_ = std::make_unique<LogView>(ui_->MemoLog);
  log_->SetHeld(!ui_->MemoLog->isVisibleTo(this));
  logMenu_ = std::make_unique<LogSaveMenu>(ui_->MemoLog, *log_);
  VisMainParts parts;
  parts.View = this;
  parts.ErrorBox = &errorBox;
  // A call by name: the event is made inside Qt, and the operation itself travels under the
  // hand-over's own lock.
  parts.WakeMainThread = [this] {
    QMetaObject::invokeMethod(this, "RunHandOver", Qt::QueuedConnection);
  };
  parts.Runner = std::move(runner);
  parts.Arguments = std::move(arguments);
  parts.ErrorOutput = &errorOutput;
  parts.StopCommands = std::move(stopper);
  behaviour_ = std::make_unique<TVisMain>(std::move(parts));
  behaviour_->FormCreate();
  connect(&progressTipTimer_, &QTimer::timeout, this, &VisMainForm::ShowProgressTip);
  progressTipTimer_.start(ProgressTipPeriodMs);
}

VisMainForm::~VisMainForm() = default;

int VisMainForm::ExitStatus() const {
  return behaviour_->ExitStatus();
}

void VisMainForm::Interrupt() {
  behaviour_->Interrupt();
}

void VisMainForm::Terminate(int signalNumber) {
  behaviour_->Terminate(signalNumber);
}

void VisMainForm::RunHandOver() {
  // Short commands change the labels, the bar and the log area hundreds of times a second:
  // painting each change would hold up the next hand-over for more than the display shows.
  HoldPaintingForAFrame();
  behaviour_->RunHandOver();
}

void VisMainForm::FitOnScreen() {
  // Qt's pixels are independent of the density, the screen's available geometry's too.
  const QRect frame = frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) {
    screen = this->screen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  const ScreenRect placed = FitInside({frame.x(), frame.y(), frame.width(), frame.height()},
                                      {area.x(), area.y(), area.width(), area.height()});
  if (placed.Width != frame.width() || placed.Height != frame.height()) {
    resize(size() - QSize(frame.width() - placed.Width, frame.height() - placed.Height));
  }
  move(placed.Left, placed.Top);
}

void VisMainForm::HoldPaintingForAFrame() {
  if (paintingHeld_ || !isVisible()) {
    return;
  }
  const QScreen* display = screen();
  const qreal rate = display != nullptr && display->refreshRate() > 1 ? display->refreshRate() : 60;
  paintingHeld_ = true;
  setUpdatesEnabled(false);
  // Enabling again repaints what changed meanwhile.
  QTimer::singleShot(static_cast<int>(1000 / rate), this, [this] {
    paintingHeld_ = false;
    ShowHeldCaption();
    setUpdatesEnabled(true);
  });
}

void VisMainForm::ShowHeldCaption() {
  if (heldCaption_) {
    ui_->LabelCurrentTask->SetFullText(*heldCaption_);
    heldCaption_.reset();
  }
}

void VisMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) {
    // The frame is known once the window has one.
    FitOnScreen();
    behaviour_->Show();
  }
}

void VisMainForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ShowHeldCaption();
}

void VisMainForm::closeEvent(QCloseEvent* event) {
  if (!behaviour_->FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

void VisMainForm::keyPressEvent(QKeyEvent* event) {
  // A key the log area did not take for itself still reaches the window; the window only
  // answers keys that were meant for it.
  if (ui_->MemoLog->hasFocus()) {
    QWidget::keyPressEvent(event);
    return;
  }
  behaviour_->FormKeyDown(
      ShiftStateOf(event->key(), event->modifiers(), QGuiApplication::mouseButtons()));
  event->accept();
}

void VisMainForm::SetCaption(const std::string& text) {
  setWindowTitle(CaptionText(text));
}

void VisMainForm::SetMainCaption(const std::string& text) {
  ui_->LabelMainCaption->SetFullText(text);
}

void VisMainForm::SetCurrentTaskCaption(const std::string& text) {
  // Eliding and laying out a caption that the next task replaces before the frame is shown was
  // a good part of a short task's cost: while painting is held, only the last one is set.
  if (paintingHeld_) {
    heldCaption_ = text;
    return;
  }
  ui_->LabelCurrentTask->SetFullText(text);
}

void VisMainForm::ClearLog() {
  log_->Clear();
}

void VisMainForm::AppendLog(std::string text) {
  log_->AppendLine(std::move(text));
}

bool VisMainForm::LogVisible() const {
  return ui_->MemoLog->isVisibleTo(this);
}

void VisMainForm::SetLogVisible(bool visible) {
  ui_->MemoLog->setVisible(visible);
  log_->SetHeld(!visible);
}

void VisMainForm::SetProgressMin(int value) {
  ui_->ProgressBarMain->setMinimum(value);
}

void VisMainForm::SetProgressMax(int value) {
  ui_->ProgressBarMain->setMaximum(value);
}

void VisMainForm::SetProgressPosition(int value) {
  ui_->ProgressBarMain->setValue(value);
}

int VisMainForm::ProgressPosition() const {
  return ui_->ProgressBarMain->value();
}

void VisMainForm::ShowProgressTip() {
  // Between tasks and after the last the tooltip keeps the last task's text.
  const std::optional<RunTimes> times = behaviour_ ? behaviour_->Times() : std::nullopt;
  if (!times) {
    return;
  }
  const QString text = QString::fromStdString(
      ProgressTipText(ui_->ProgressBarMain->value(), ui_->ProgressBarMain->maximum(), *times));
  ui_->ProgressBarMain->setToolTip(text);
  ui_->ProgressBarMain->setAccessibleDescription(text);
}

void VisMainForm::RequestClose() {
  // Queued: a close asked for during creation or from inside a handler runs once the event
  // loop is back, when the window is the main window.
  QTimer::singleShot(0, this, [this] { close(); });
}

void VisMainForm::Pause(int milliseconds) {
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void VisMainForm::EndProgram() {
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

}  // namespace velmora
