#include "ui/qt/progress_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMoveEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <utility>

#include "run/run_controller.h"
#include "ui/accessible_text.h"
#include "ui/progress_tip.h"
#include "ui/qt/desktop_bus.h"
#include "ui/qt/form_accessible.h"
#include "ui/qt/text_head.h"
#include "ui/window_design.h"
#include "ui/window_place.h"
#include "ui_progress_form.h"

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

// The designed border: sizeable, with a maximise and a close button and no minimise button. A
// dialog's type is asked only of a window manager that floats dialogs and cannot keep a normal
// window on top. A window that draws its own title bar asks for no frame, and for no buttons,
// which would bring the frame back.
Qt::WindowFlags FormWindowFlags(bool dialog, bool ownTitleBar) {
  const Qt::WindowFlags type = (dialog ? Qt::Dialog : Qt::Window) | Qt::WindowStaysOnTopHint;
  if (ownTitleBar) {
    return type | Qt::FramelessWindowHint;
  }
  return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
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

ProgressForm::ProgressForm(std::vector<std::string> arguments, CommandRunner runner,
                           IErrorBox& errorBox, std::ostream& errorOutput, CommandStopper stopper,
                           QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ProgressFormLayout>()) {
  InstallFormAccessibles();
  ui_->setupUi(this);
  // The window's accessible name is its caption; the bar and the log area show no text of
  // their own to be named by.
  ui_->ProgressBarMain->setAccessibleName(QString::fromUtf8(ProgressAccessibleName));
  ui_->MemoLog->setAccessibleName(QString::fromUtf8(LogAccessibleName));
  // The designed place; uic keeps only the size of a top-level form.
  move(DesignLeft, DesignTop);
  FitOnScreen();
  setWindowFlags(FormWindowFlags(false, false));
  log_ = std::make_unique<LogView>(ui_->MemoLog);
  log_->SetHeld(!LogVisible());
  logMenu_ = std::make_unique<LogSaveMenu>(ui_->MemoLog, *log_);
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, &ProgressForm::FrameEnded);
  RunControllerParts parts;
  parts.View = this;
  parts.ErrorBox = &errorBox;
  parts.Runner = std::move(runner);
  parts.Arguments = std::move(arguments);
  parts.ErrorOutput = &errorOutput;
  parts.StopCommands = std::move(stopper);
  run_.emplace(std::make_shared<LockedHandOver>(), std::move(parts));
  connect(&progressTipTimer_, &QTimer::timeout, this, &ProgressForm::ShowProgressTip);
  progressTipTimer_.start(ProgressTipPeriodMs);
}

ProgressForm::~ProgressForm() {
  // First: a worker's event that runs draws into the controls; none runs after this.
  run_.reset();
}

int ProgressForm::ExitStatus() const {
  return run_->ExitStatus();
}

void ProgressForm::Interrupt() {
  run_->Interrupt();
}

void ProgressForm::Terminate(int signalNumber) {
  run_->Terminate(signalNumber);
}

void ProgressForm::AskToFloat(FloatRequest request) {
  floatRequest_ = request;
  setWindowFlags(FormWindowFlags(request == FloatRequest::AsDialog, titleBar_ != nullptr));
}

void ProgressForm::UseOwnTitleBar() {
  if (titleBar_) {
    return;
  }
  setWindowFlags(FormWindowFlags(floatRequest_ == FloatRequest::AsDialog, true));
  titleBar_ = std::make_unique<OwnTitleBar>(*this);
  // The designed client area keeps its size and place below the bar, as under a frame.
  setContentsMargins(0, OwnTitleBar::Height, 0, 0);
  resize(width(), height() + OwnTitleBar::Height);
  titleBar_->show();
}

void ProgressForm::HoldSizeUntilShown() {
  // On the platform window only: the form's own limits, which its layout keeps, stay as they
  // are and come back from it. The platform window exists once the widget is shown; its first
  // expose draws and commits the first frame, which maps the window.
  QWindow* window = windowHandle();
  if (window == nullptr) {
    return;
  }
  sizeHeld_ = true;
  window->setMinimumSize(size());
  window->setMaximumSize(size());
  window->installEventFilter(this);
}

bool ProgressForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
    watched->removeEventFilter(this);
    // Queued: the expose draws and sends the first frame first, with the size still fixed.
    QTimer::singleShot(0, this, &ProgressForm::ReleaseHeldSize);
  }
  return QWidget::eventFilter(watched, event);
}

void ProgressForm::ReleaseHeldSize() {
  QWindow* window = windowHandle();
  if (sizeHeld_ && window != nullptr) {
    window->setMinimumSize(minimumSize());
    window->setMaximumSize(maximumSize());
  }
  sizeHeld_ = false;
}

void ProgressForm::AskForChanges() {
  // A call by name: the event is made inside Qt, and the changes travel under the queue's own
  // lock.
  QMetaObject::invokeMethod(this, "TakeWorkerChanges", Qt::QueuedConnection);
}

void ProgressForm::TakeWorkerChanges() {
  DrawAsked();
  // Short commands change the labels, the bar and the log area hundreds of times a second:
  // what they change meanwhile is drawn when the display's frame ends.
  const QScreen* display = screen();
  frameTimer_.start(FramePeriodMs(display != nullptr ? display->refreshRate() : 0));
}

void ProgressForm::FrameEnded() {
  if (DrawFrameEnd()) {
    frameTimer_.start();
  }
}

void ProgressForm::Draw(ViewChanges changes) {
  if (changes.Caption) {
    setWindowTitle(CaptionText(*changes.Caption));
  }
  if (changes.MainCaption) {
    ui_->LabelMainCaption->SetFullText(*changes.MainCaption);
  }
  if (changes.CurrentTaskCaption) {
    ui_->LabelCurrentTask->SetFullText(*changes.CurrentTaskCaption);
  }
  if (changes.ProgressMin) {
    ui_->ProgressBarMain->setMinimum(*changes.ProgressMin);
  }
  if (changes.ProgressMax) {
    ui_->ProgressBarMain->setMaximum(*changes.ProgressMax);
  }
  if (changes.ProgressPosition) {
    ui_->ProgressBarMain->setValue(*changes.ProgressPosition);
  }
  log_->Draw(changes);
  taskFailed_ = taskFailed_ || changes.TaskFailed;
  if (changes.ProgressChanged()) {
    ShowLauncherProgress();
  }
  if (changes.End && changes.End->Notify) {
    NotifyDesktop(QString::fromStdString(changes.End->NoticeTitle()),
                  QString::fromStdString(changes.End->Summary()));
  }
  if (changes.CloseRequested) {
    // Queued: a close asked for during creation or from inside a handler runs once the event
    // loop is back, when the window is the main window.
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

QScreen* ProgressForm::ScreenOfFrame() const {
  QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
  return screen != nullptr ? screen : this->screen();
}

void ProgressForm::FitOnScreen() {
  // Qt's pixels are independent of the density, the screen's available geometry's too.
  const QRect frame = frameGeometry();
  const QScreen* screen = ScreenOfFrame();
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

void ProgressForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) {
    // A frame that the platform gives at once counts here; a window manager's comes later,
    // with the first configure after the window is mapped.
    FitOnScreen();
    awaitingFrame_ = frameGeometry() == geometry();
    if (floatRequest_ == FloatRequest::SizeHeldUntilShown && !sizeHeld_) {
      HoldSizeUntilShown();
    }
    if (!taskWindows_) {
      taskWindows_ = X11TaskWindows::ForApplication(winId());
      if (taskWindows_) {
        connect(&taskWindowsTimer_, &QTimer::timeout, this, [this] { taskWindows_->Tick(); });
        taskWindowsTimer_.start(TaskWindowsPeriodMs);
      }
    }
    run_->Show();
  }
}

void ProgressForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOnceFramed();
}

void ProgressForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitOnceFramed();
}

void ProgressForm::FitOnceFramed() {
  // Only the move that brings the frame: every later one is the user's or the window
  // manager's, and the window stays where they put it, off the screen's edge too.
  if (!awaitingFrame_ || frameGeometry() == geometry()) {
    return;
  }
  awaitingFrame_ = false;
  const QScreen* screen = ScreenOfFrame();
  if (screen != nullptr && !screen->availableGeometry().contains(frameGeometry())) {
    FitOnScreen();
  }
}

void ProgressForm::closeEvent(QCloseEvent* event) {
  if (!run_->CloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

void ProgressForm::keyPressEvent(QKeyEvent* event) {
  // A key the log area did not take for itself still reaches the window; the window only
  // answers keys that were meant for it.
  if (ui_->MemoLog->hasFocus()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const ShiftState shift =
      ShiftStateOf(event->key(), event->modifiers(), QGuiApplication::mouseButtons());
  run_->KeyDown(shift);
  event->accept();
}

void ProgressForm::ShowLauncherProgress() {
  const QProgressBar& bar = *ui_->ProgressBarMain;
  const int range = bar.maximum() - bar.minimum();
  const double share =
      range > 0 ? static_cast<double>(bar.value() - bar.minimum()) / static_cast<double>(range)
                : 0.0;
  velmora::ShowLauncherProgress(share, bar.value() > bar.minimum(), taskFailed_);
}

void ProgressForm::ShowLog(bool visible) {
  ui_->MemoLog->setVisible(visible);
  log_->SetHeld(!visible);
}

void ProgressForm::ShowProgressTip() {
  const std::optional<std::string> tip = ProgressTipAtTick(run_ ? &*run_ : nullptr, *this);
  if (tip) {
    const QString text = QString::fromStdString(*tip);
    ui_->ProgressBarMain->setToolTip(text);
    ui_->ProgressBarMain->setAccessibleDescription(text);
  }
}

void ProgressForm::EndProgram() {
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

}  // namespace velmora
