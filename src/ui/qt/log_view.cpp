#include "ui/qt/log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextCursor>
#include <chrono>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

// How long one timer tick may keep the event loop busy.
constexpr std::chrono::milliseconds TickBudget(10);
// How long a line may wait for the lines that follow it, so that they reach the document in one
// insertion: the editor lays out the paragraph an insertion ends in and keeps that layout, so a
// few lines at a time would cost a layout for nearly every paragraph.
constexpr std::chrono::milliseconds GatherDelay(30);

}  // namespace

LogView::LogView(QPlainTextEdit* editor, QObject* parent) : QObject(parent), editor_(editor) {
  editor_->setUndoRedoEnabled(false);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &LogView::ShowSlice);
}

void LogView::Clear() {
  slices_.Clear();
  timer_.stop();
  editor_->clear();
}

void LogView::AppendLine(std::string text) {
  // A line of a slice or more has nothing to wait for.
  if (slices_.Append(std::move(text))) {
    timer_.start(0);
  } else if (!timer_.isActive()) {
    timer_.start(GatherDelay);
  }
}

void LogView::Flush() {
  while (slices_.Pending()) {
    MoveOneSlice();
  }
  timer_.stop();
}

void LogView::ShowSlice() {
  const auto start = std::chrono::steady_clock::now();
  do {
    MoveOneSlice();
  } while (slices_.Pending() && std::chrono::steady_clock::now() - start < TickBudget);
  if (slices_.Pending()) {
    timer_.start(0);
  }
}

void LogView::MoveOneSlice() {
  if (!slices_.Pending()) {
    return;
  }
  const std::string_view slice = slices_.Next();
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
