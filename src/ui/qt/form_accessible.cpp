#include "ui/qt/form_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "ui/qt/progress_form.h"

namespace velmora {
namespace {

// A line ends after its break: U+2028 inside a paragraph, U+2029 between two (a cursor's
// selected text gives that one), a line feed once read.
QString WithLineFeeds(QString text) {
  return text.replace(QChar::LineSeparator, QLatin1Char('\n'))
      .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The form as a window (AT-SPI "frame"). A class of its own for its public destructor, which
// QAccessibleWidget keeps protected.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

class LogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit LogAccessible(QPlainTextEdit* editor)
      : QAccessibleWidget(editor, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    state.readOnly = Editor().isReadOnly();
    state.editable = !state.readOnly;
    return state;
  }

  // The editor's viewport and scroll bars are its own parts, not the reader's.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

  // The whole text's reading stays the widget's; only the range is this reader's own.
  using QAccessibleWidget::text;
  QString text(int startOffset, int endOffset) const override {
    QTextCursor cursor(Editor().document());
    cursor.setPosition(Clamped(startOffset));
    cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
    return WithLineFeeds(cursor.selectedText());
  }
  // Without the document's closing paragraph separator, which no text shows.
  int characterCount() const override { return Editor().document()->characterCount() - 1; }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
    }
    return LineAt(offset, startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
    }
    int start = 0;
    int end = 0;
    LineAt(offset, &start, &end);
    if (start == 0) {
      return NoText(startOffset, endOffset);
    }
    return LineAt(start - 1, startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
    }
    int start = 0;
    int end = 0;
    LineAt(offset, &start, &end);
    if (end >= characterCount()) {
      return NoText(startOffset, endOffset);
    }
    return LineAt(end, startOffset, endOffset);
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    const QTextCursor cursor = Editor().textCursor();
    const bool any = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = any ? cursor.selectionStart() : 0;
    *endOffset = any ? cursor.selectionEnd() : 0;
  }
  int selectionCount() const override { return Editor().textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) {
      QTextCursor cursor = Editor().textCursor();
      cursor.clearSelection();
      Editor().setTextCursor(cursor);
    }
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) {
      return;
    }
    QTextCursor cursor(Editor().document());
    cursor.setPosition(Clamped(startOffset));
    cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
    Editor().setTextCursor(cursor);
  }
  int cursorPosition() const override { return Editor().textCursor().position(); }
  void setCursorPosition(int position) override {
    QTextCursor cursor(Editor().document());
    cursor.setPosition(Clamped(position));
    Editor().setTextCursor(cursor);
  }

  // In screen coordinates, as AT-SPI asks.
  QRect characterRect(int offset) const override {
    QTextCursor cursor(Editor().document());
    cursor.setPosition(Clamped(offset));
    QRect place = Editor().cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    place.setWidth(character.isEmpty() ? 0 : Editor().fontMetrics().horizontalAdvance(character));
    return {Editor().viewport()->mapToGlobal(place.topLeft()), place.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inViewport = Editor().viewport()->mapFromGlobal(point);
    if (!Editor().viewport()->rect().contains(inViewport)) {
      return -1;
    }
    return Editor().cursorForPosition(inViewport).position();
  }
  void scrollToSubstring(int startIndex, int /*endIndex*/) override {
    setCursorPosition(startIndex);
    Editor().ensureCursorVisible();
  }
  QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  QPlainTextEdit& Editor() const { return *static_cast<QPlainTextEdit*>(widget()); }
  int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

  static QString NoText(int* startOffset, int* endOffset) {
    *startOffset = -1;
    *endOffset = -1;
    return {};
  }

  // The line that holds `offset`: from the character after the break before it up to its own
  // break, included (the last line has none), as Qt reads lines out of a text with line feeds.
  QString LineAt(int offset, int* startOffset, int* endOffset) const {
    offset = Clamped(offset);
    const QTextBlock block = Editor().document()->findBlock(offset);
    const QString paragraph = block.text();
    const auto inBlock = static_cast<qsizetype>(offset - block.position());
    const qsizetype lineStart =
        inBlock > 0 ? paragraph.lastIndexOf(QChar::LineSeparator, inBlock - 1) + 1 : 0;
    const qsizetype lineBreak = paragraph.indexOf(QChar::LineSeparator, inBlock);
    const qsizetype lineEnd = lineBreak >= 0           ? lineBreak + 1
                              : block.next().isValid() ? paragraph.size() + 1
                                                       : paragraph.size();
    *startOffset = block.position() + static_cast<int>(lineStart);
    *endOffset = block.position() + static_cast<int>(lineEnd);
    return text(*startOffset, *endOffset);
  }
};

QAccessibleInterface* FormAccessibleFactory(const QString& className, QObject* object) {
  // Owned by Qt's accessibility cache, which drops each with its widget.
  if (className == QLatin1String(ProgressForm::staticMetaObject.className())) {
    return std::make_unique<WindowAccessible>(static_cast<QWidget*>(object)).release();
  }
  if (className == QLatin1String(QPlainTextEdit::staticMetaObject.className()) &&
      object->objectName() == QLatin1String(LogAreaObjectName)) {
    return std::make_unique<LogAccessible>(static_cast<QPlainTextEdit*>(object)).release();
  }
  return nullptr;
}

}  // namespace

void InstallFormAccessibles() {
  static const bool installed = (QAccessible::installFactory(FormAccessibleFactory), true);
  static_cast<void>(installed);
}

}  // namespace velmora
