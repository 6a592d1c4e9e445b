#include "ui/qt/log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string_view>

namespace velmora {

LogView::LogView(QPlainTextEdit* editor, QObject* parent)
    : QObject(parent), LogFeed(LogSlices::Breaks::Paragraphs), editor_(editor) {
  editor_->setUndoRedoEnabled(false);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void LogView::StartTimer(std::chrono::milliseconds delay) {
  timer_.start(delay);
}

void LogView::StopTimer() {
  timer_.stop();
}

void LogView::ClearControl() {
  editor_->clear();
}

void LogView::MoveOneSlice(LogSlices& slices) {
  const std::string_view slice = slices.Next();
  InsertAtEnd(QString::fromUtf8(slice.data(), static_cast<qsizetype>(slice.size())));
}

void LogView::ShowOpenLine(std::string_view text, bool afterBreak) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (afterBreak) {
    shown.prepend(QChar('\n'));
  }
  openChars_ = static_cast<int>(shown.size());
  InsertAtEnd(shown);
}

void LogView::RemoveOpenLine() {
  // Counted from the end: the user may have edited the text before it.
  QTextCursor cursor(editor_->document());
  cursor.movePosition(QTextCursor::End);
  const int end = cursor.position();
  cursor.setPosition(end - openChars_ > 0 ? end - openChars_ : 0, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  openChars_ = 0;
}

void LogView::MakeRoom() {
  QTextDocument* document = editor_->document();
  if (document->characterCount() <= HeldChars) {
    return;
  }
  // Whole paragraphs go, up to the one that holds the first character kept.
  QTextCursor cursor(document);
  const QTextBlock firstKept = document->findBlock(document->characterCount() - KeptChars);
  cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void LogView::InsertAtEnd(const QString& text) {
  QScrollBar* bar = editor_->verticalScrollBar();
  const bool followEnd = bar->value() == bar->maximum();
  QTextCursor cursor(editor_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  cursor.insertText(text);
  cursor.endEditBlock();
  MakeRoom();
  if (followEnd) {
    bar->setValue(bar->maximum());
  }
}

}  // namespace velmora
