#include "ui/qt/log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextCursor>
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
  QScrollBar* bar = editor_->verticalScrollBar();
  const bool followEnd = bar->value() == bar->maximum();
  QTextCursor cursor(editor_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  cursor.insertText(QString::fromUtf8(slice.data(), static_cast<qsizetype>(slice.size())));
  cursor.endEditBlock();
  if (followEnd) {
    bar->setValue(bar->maximum());
  }
}

}  // namespace velmora
