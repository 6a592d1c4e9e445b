// Feeds a QPlainTextEdit with log lines of any size without freezing the window.
//
// The lines wait in LogSlices, which cuts them into slices of bounded size, repairs their UTF-8
// and groups them into the editor's paragraphs; LogFeed says when a single-shot timer moves
// them into the document, which keeps its newest paragraphs up to HeldChars characters, so that
// a task writing gigabytes costs the window no more memory than that. The editor's undo stack
// is switched off, since it would keep a second copy of everything shown.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <string_view>

#include "ui/log_feed.h"
#include "ui/log_slices.h"

class QPlainTextEdit;

namespace velmora {

class LogView : public QObject, public LogFeed {
  Q_OBJECT

 public:
  static constexpr std::size_t SliceBytes = LogSlices::SliceBytes;
  static constexpr int LinesPerBlock = LogSlices::LinesPerBlock;
  static constexpr int MaxBlockChars = LogSlices::MaxBlockChars;
  // Once the document holds more characters, its oldest paragraphs go, down to KeptChars.
  static constexpr int HeldChars = 8 * 1024 * 1024;
  static constexpr int KeptChars = HeldChars - HeldChars / 4;

  // `editor` must outlive this object (both usually belong to one form).
  explicit LogView(QPlainTextEdit* editor, QObject* parent = nullptr);

 private:
  void StartTimer(std::chrono::milliseconds delay) override;
  void StopTimer() override;
  void MoveOneSlice(LogSlices& slices) override;
  void ClearControl() override;
  void ShowOpenLine(std::string_view text, bool afterBreak) override;
  void RemoveOpenLine() override;
  // Inserts `text` at the end, keeping the view at the end when it was there.
  void InsertAtEnd(const QString& text);
  // Removes the oldest paragraphs once the document holds more than HeldChars.
  void MakeRoom();

  QPlainTextEdit* editor_;
  int openChars_ = 0;  // the UTF-16 units ShowOpenLine put in
  QTimer timer_;
};

}  // namespace velmora
