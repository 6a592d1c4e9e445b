// The window's progress bar. It draws as a QProgressBar does; to a screen reader its value is
// "N of M" (ProgressValueText) rather than Qt's percentage, as the accessible value text and,
// since Qt's AT-SPI bridge carries a value only as numbers, as the object's read-only text.
#pragma once

#include <QProgressBar>

namespace velmora {

class TaskProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit TaskProgressBar(QWidget* parent = nullptr);
};

}  // namespace velmora
