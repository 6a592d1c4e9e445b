#include "ui/qt/task_progress_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <memory>

#include "ui/accessible_text.h"

namespace velmora {
namespace {

class TaskProgressAccessible : public QAccessibleWidget,
                               public QAccessibleValueInterface,
                               public QAccessibleTextInterface {
 public:
  explicit TaskProgressAccessible(QWidget* bar)
      : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Value ? ValueText() : QAccessibleWidget::text(type);
  }

  // The value, read-only as a QProgressBar's is.
  QVariant currentValue() const override { return Bar().value(); }
  void setCurrentValue(const QVariant& /*value*/) override {}
  QVariant maximumValue() const override { return Bar().maximum(); }
  QVariant minimumValue() const override { return Bar().minimum(); }
  QVariant minimumStepSize() const override { return 0; }

  // The value text as a text with no caret, selection or attributes.
  QString text(int startOffset, int endOffset) const override {
    const QString whole = ValueText();
    const qsizetype end = endOffset < 0 || endOffset > whole.size() ? whole.size() : endOffset;
    const qsizetype start = startOffset < 0 ? 0 : startOffset;
    return start < end ? whole.mid(start, end - start) : QString();
  }
  int characterCount() const override { return static_cast<int>(ValueText().size()); }
  void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
  void removeSelection(int /*selectionIndex*/) override {}
  void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int /*position*/) override {}
  QRect characterRect(int /*offset*/) const override { return {}; }
  int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
  void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
  QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  const QProgressBar& Bar() const { return *static_cast<const QProgressBar*>(widget()); }
  QString ValueText() const {
    return QString::fromStdString(ProgressValueText(Bar().value(), Bar().maximum()));
  }
};

QAccessibleInterface* TaskProgressFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(TaskProgressBar::staticMetaObject.className())) {
    return nullptr;
  }
  auto* bar = qobject_cast<TaskProgressBar*>(object);
  // Owned by Qt's accessibility cache, which drops it with the bar.
  return bar != nullptr ? std::make_unique<TaskProgressAccessible>(bar).release() : nullptr;
}

}  // namespace

TaskProgressBar::TaskProgressBar(QWidget* parent) : QProgressBar(parent) {
  static const bool installed = (QAccessible::installFactory(TaskProgressFactory), true);
  static_cast<void>(installed);
}

}  // namespace velmora
