#include "ui/qt/own_title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace velmora {
namespace {

std::unique_ptr<QToolButton> TitleButton(QWidget& bar, const QString& name) {
  auto button = std::make_unique<QToolButton>(&bar);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAccessibleName(name);
  button->setToolTip(name);
  return button;
}

Qt::CursorShape CursorFor(Qt::Edges edges) {
  const bool left = edges.testFlag(Qt::LeftEdge);
  const bool right = edges.testFlag(Qt::RightEdge);
  const bool top = edges.testFlag(Qt::TopEdge);
  const bool bottom = edges.testFlag(Qt::BottomEdge);
  if ((left && top) || (right && bottom)) {
    return Qt::SizeFDiagCursor;
  }
  if ((right && top) || (left && bottom)) {
    return Qt::SizeBDiagCursor;
  }
  if (left || right) {
    return Qt::SizeHorCursor;
  }
  return top || bottom ? Qt::SizeVerCursor : Qt::ArrowCursor;
}

}  // namespace

OwnTitleBar::OwnTitleBar(QWidget& window)
    : QWidget(&window),
      window_(window),
      caption_(std::make_unique<ElidedLabel>(this)),
      maximise_(TitleButton(*this, QStringLiteral("Maximise"))),
      close_(TitleButton(*this, QStringLiteral("Close"))),
      layout_(std::make_unique<QHBoxLayout>(this)) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  layout_->setContentsMargins(BorderWidth + 3, 0, BorderWidth, 0);
  layout_->setSpacing(2);
  layout_->addWidget(caption_.get(), 1);
  layout_->addWidget(maximise_.get());
  layout_->addWidget(close_.get());
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  connect(maximise_.get(), &QToolButton::clicked, this, &OwnTitleBar::ToggleMaximised);
  connect(close_.get(), &QToolButton::clicked, &window_, &QWidget::close);
  // The window's edge is the form's own margin: it needs the pointer's moves to show where the
  // window can be sized, and the pointer entering a control from there takes the sizing cursor
  // away again.
  window_.setMouseTracking(true);
  setMouseTracking(true);
  window_.installEventFilter(this);
  for (QWidget* control : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    control->installEventFilter(this);
  }
  ShowState();
  setGeometry(0, 0, window_.width(), Height);
}

QString OwnTitleBar::Caption() const {
  return caption_->text();
}

Qt::Edges OwnTitleBar::EdgesAt(QPoint point) const {
  Qt::Edges edges;
  if (window_.isMaximized() || window_.isFullScreen()) {
    return edges;
  }
  if (point.x() < BorderWidth) {
    edges |= Qt::LeftEdge;
  }
  if (point.x() >= window_.width() - BorderWidth) {
    edges |= Qt::RightEdge;
  }
  if (point.y() < BorderWidth) {
    edges |= Qt::TopEdge;
  }
  if (point.y() >= window_.height() - BorderWidth) {
    edges |= Qt::BottomEdge;
  }
  return edges;
}

bool OwnTitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) {
    if (event->type() == QEvent::Enter) {
      window_.unsetCursor();
    }
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::WindowTitleChange: {
      // The caption as the platform shows it, its "[*]" marks resolved.
      const QWindow* handle = window_.windowHandle();
      caption_->SetFullText(
          (handle != nullptr ? handle->title() : window_.windowTitle()).toStdString());
      break;
    }
    case QEvent::WindowStateChange:
      ShowState();
      break;
    case QEvent::Resize:
      setGeometry(0, 0, window_.width(), Height);
      break;
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      if (move->buttons() == Qt::NoButton) {
        window_.setCursor(CursorFor(EdgesAt(move->position().toPoint())));
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      const Qt::Edges edges = EdgesAt(press->position().toPoint());
      if (press->button() == Qt::LeftButton && edges && window_.windowHandle() != nullptr &&
          window_.windowHandle()->startSystemResize(edges)) {
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void OwnTitleBar::mousePressEvent(QMouseEvent* event) {
  const Qt::Edges edges = EdgesAt(mapToParent(event->position().toPoint()));
  QWindow* handle = window_.windowHandle();
  if (event->button() == Qt::LeftButton && handle != nullptr &&
      (edges ? handle->startSystemResize(edges) : handle->startSystemMove())) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void OwnTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) {
    setCursor(CursorFor(EdgesAt(mapToParent(event->position().toPoint()))));
  }
  QWidget::mouseMoveEvent(event);
}

void OwnTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ToggleMaximised();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void OwnTitleBar::ToggleMaximised() {
  if (window_.isMaximized()) {
    window_.showNormal();
  } else {
    window_.showMaximized();
  }
}

void OwnTitleBar::ShowState() {
  maximise_->setIcon(style()->standardIcon(window_.isMaximized() ? QStyle::SP_TitleBarNormalButton
                                                                 : QStyle::SP_TitleBarMaxButton));
  maximise_->setAccessibleName(window_.isMaximized() ? QStringLiteral("Restore")
                                                     : QStringLiteral("Maximise"));
}

}  // namespace velmora
