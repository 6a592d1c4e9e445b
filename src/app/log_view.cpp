#include "app/log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextCursor>
#include <chrono>
#include <utility>

#include "app/log_memory.h"

namespace velmora {
namespace {

// How long one timer tick may keep the event loop busy.
constexpr std::chrono::milliseconds TickBudget(10);
// How much of a line is shown before its pages are given back.
constexpr std::size_t ReleaseStep = 4 * LogView::SliceBytes;

bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The end of the slice that starts at `begin`: at most SliceBytes further, moved back so that
// it splits neither a UTF-8 sequence nor a CR LF pair.
std::size_t SliceEnd(const std::string& text, std::size_t begin) {
  std::size_t end = begin + LogView::SliceBytes;
  if (end >= text.size()) {
    return text.size();
  }
  std::size_t cut = end;
  for (int back = 0; back < 3 && cut > begin + 1 && IsContinuationByte(text[cut]); ++back) {
    --cut;
  }
  if (IsContinuationByte(text[cut])) {
    cut = end;  // not a valid sequence anyway
  }
  if (cut > begin + 1 && text[cut - 1] == '\r' && text[cut] == '\n') {
    --cut;
  }
  return cut;
}

QString Decode(const char* data, std::size_t size) {
  QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Turns all but every LinesPerBlock-th line break into a line separator, which breaks the line
// inside one paragraph: the editor then keeps one paragraph per LinesPerBlock lines and not
// one per line, which would cost it more than the text itself. `linesInBlock` carries the
// count from slice to slice.
void GroupLines(QString& text, int& linesInBlock) {
  for (QChar& c : text) {
    if (c == u'\n') {
      if (++linesInBlock < LogView::LinesPerBlock) {
        c = QChar::LineSeparator;
      } else {
        linesInBlock = 0;
      }
    }
  }
}

}  // namespace

LogView::LogView(QPlainTextEdit* editor, QObject* parent) : QObject(parent), editor_(editor) {
  editor_->setUndoRedoEnabled(false);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &LogView::ShowSlice);
}

void LogView::Clear() {
  queue_.clear();
  timer_.stop();
  editor_->clear();
  documentEmpty_ = true;
  linesInBlock_ = 0;
}

void LogView::AppendLine(std::string text) {
  queue_.push_back(Line{.text = std::move(text)});
  if (!timer_.isActive()) {
    timer_.start();
  }
}

void LogView::Flush() {
  while (!queue_.empty()) {
    MoveOneSlice();
  }
  timer_.stop();
}

void LogView::ShowSlice() {
  const auto start = std::chrono::steady_clock::now();
  do {
    MoveOneSlice();
  } while (!queue_.empty() && std::chrono::steady_clock::now() - start < TickBudget);
  if (queue_.empty()) {
    timer_.stop();
  }
}

void LogView::MoveOneSlice() {
  if (queue_.empty()) {
    return;
  }
  Line& line = queue_.front();
  QScrollBar* bar = editor_->verticalScrollBar();
  const bool followEnd = bar->value() == bar->maximum();

  QTextCursor cursor(editor_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  if (!line.started) {
    if (!documentEmpty_) {
      cursor.insertBlock();
    }
    line.started = true;
    documentEmpty_ = false;
    linesInBlock_ = 0;
  }
  const std::size_t end = SliceEnd(line.text, line.offset);
  QString text = Decode(line.text.data() + line.offset, end - line.offset);
  GroupLines(text, linesInBlock_);
  cursor.insertText(text);
  cursor.endEditBlock();
  line.offset = end;
  if (line.offset >= line.text.size()) {
    queue_.pop_front();
  } else if (line.offset - line.released >= ReleaseStep) {
    ReleaseReadMemory(line.text.data() + line.released, line.offset - line.released);
    line.released = line.offset;
  }
  if (followEnd) {
    bar->setValue(bar->maximum());
  }
}

}  // namespace velmora
