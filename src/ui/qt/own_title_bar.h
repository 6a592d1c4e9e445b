// The window's own title bar, for a Wayland compositor that draws none (GNOME, weston): the
// caption, a maximise and a close button, and no minimise button, as the window was designed;
// the bar moves the window and a double click on it maximises or restores it. The window's
// borders (the form's margins around its layout) size it. Moving and sizing are the
// compositor's, asked through Qt (startSystemMove, startSystemResize).
#pragma once

#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "ui/qt/elided_label.h"

namespace velmora {

class OwnTitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Height = 28;
  // The width of the border that sizes the window, inside its edge.
  static constexpr int BorderWidth = 5;

  // Takes the top of `window`, a top-level widget without a frame of the platform's, whose
  // controls are made; the bar is a child of `window` and must not outlive it.
  explicit OwnTitleBar(QWidget& window);

  QString Caption() const;
  QToolButton& MaximiseButton() { return *maximise_; }
  QToolButton& CloseButton() { return *close_; }

  // The edges of the window that a point of it (in its own pixels) lies on; none when the
  // window is maximised.
  Qt::Edges EdgesAt(QPoint point) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ToggleMaximised();
  void ShowState();

  QWidget& window_;
  // Children of the bar, destroyed here before Qt's own clean-up would.
  std::unique_ptr<ElidedLabel> caption_;
  std::unique_ptr<QToolButton> maximise_;
  std::unique_ptr<QToolButton> close_;
  std::unique_ptr<QHBoxLayout> layout_;
};

}  // namespace velmora
