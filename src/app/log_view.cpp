#include "app/log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextCursor>
#include <chrono>
#include <utility>
#include <vector>

#include "app/log_memory.h"
#include "app/log_slice.h"

namespace velmora {
namespace {

// How long one timer tick may keep the event loop busy.
constexpr std::chrono::milliseconds TickBudget(10);
// How long a line may wait for the lines that follow it, so that they reach the document in one
// insertion: the editor lays out the paragraph an insertion ends in and keeps that layout, so a
// few lines at a time would cost a layout for nearly every paragraph.
constexpr std::chrono::milliseconds GatherDelay(30);
// How much of a line is shown before its pages are given back.
constexpr std::size_t ReleaseStep = 4 * LogView::SliceBytes;

QString Decode(const char* data, std::size_t size) {
  QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Cuts the text into the editor's paragraphs. A paragraph holds up to LinesPerBlock lines
// (the breaks inside it become line separators): one paragraph per line would cost the editor
// more than the text itself. It also holds at most MaxBlockChars characters, and a longer line
// goes on in a new paragraph: the editor lays a paragraph out whole after every insertion, so a
// line of a megabyte without a break would hold the window up for seconds. `block` carries
// the counts from slice to slice.
QString GroupLines(QString text, LogView::BlockFill& block) {
  std::vector<qsizetype> cuts;
  QChar* data = text.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (data[i] == u'\n') {
      if (++block.lines < LogView::LinesPerBlock && block.chars < LogView::MaxBlockChars) {
        data[i] = QChar::LineSeparator;
        ++block.chars;
      } else {
        block = {};
      }
      continue;
    }
    // Never between the two halves of a surrogate pair.
    if (block.chars >= LogView::MaxBlockChars && !data[i].isLowSurrogate()) {
      cuts.push_back(i);
      block = {};
    }
    ++block.chars;
  }
  if (cuts.empty()) {
    return text;
  }
  QString grouped;
  grouped.reserve(text.size() + static_cast<qsizetype>(cuts.size()));
  qsizetype from = 0;
  for (const qsizetype cut : cuts) {
    grouped.append(QStringView(text).mid(from, cut - from));
    grouped.append(u'\n');
    from = cut;
  }
  grouped.append(QStringView(text).mid(from));
  return grouped;
}

}  // namespace

LogView::LogView(QPlainTextEdit* editor, QObject* parent) : QObject(parent), editor_(editor) {
  editor_->setUndoRedoEnabled(false);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &LogView::ShowSlice);
}

void LogView::Clear() {
  queue_.clear();
  timer_.stop();
  editor_->clear();
  documentEmpty_ = true;
  block_ = {};
}

void LogView::AppendLine(std::string text) {
  // A line of a slice or more has nothing to wait for.
  const bool large = text.size() >= SliceBytes;
  queue_.push_back(Line{.text = std::move(text)});
  if (large) {
    timer_.start(0);
  } else if (!timer_.isActive()) {
    timer_.start(GatherDelay);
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
  if (!queue_.empty()) {
    timer_.start(0);
  }
}

void LogView::MoveOneSlice() {
  if (queue_.empty()) {
    return;
  }
  // The lines that fit whole into one slice go in together; a longer line comes alone, a
  // slice at a time.
  QString batch;
  std::size_t taken = 0;
  while (!queue_.empty()) {
    Line& line = queue_.front();
    const std::size_t rest = line.text.size() - line.offset;
    if (taken > 0 && taken + rest + 1 > SliceBytes) {
      break;
    }
    if (!line.started) {
      if (!documentEmpty_) {
        batch += u'\n';
      }
      line.started = true;
      documentEmpty_ = false;
    }
    const std::size_t end = LogSliceEnd(line.text, line.offset, SliceBytes);
    batch += Decode(line.text.data() + line.offset, end - line.offset);
    taken += end - line.offset + 1;
    line.offset = end;
    if (line.offset < line.text.size()) {
      if (line.offset - line.released >= ReleaseStep) {
        ReleaseReadMemory(line.text.data() + line.released, line.offset - line.released);
        line.released = line.offset;
      }
      break;
    }
    queue_.pop_front();
  }

  QScrollBar* bar = editor_->verticalScrollBar();
  const bool followEnd = bar->value() == bar->maximum();
  QTextCursor cursor(editor_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  cursor.insertText(GroupLines(std::move(batch), block_));
  cursor.endEditBlock();
  if (followEnd) {
    bar->setValue(bar->maximum());
  }
}

}  // namespace velmora
