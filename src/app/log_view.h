// Feeds a QPlainTextEdit with log lines of any size without freezing the window.
//
// Appended lines wait in a queue, in order. A single-shot timer moves them into the document in
// slices (at most SliceBytes of input, cut only between UTF-8 characters and never inside a CR
// LF pair) so that the event loop runs between slices; it first waits a little, so that lines
// arriving together go into the document in one insertion. Every line, and every slice of a
// long one, is decoded on its own: an invalid byte shows as U+FFFD while the queued text stays as
// it was given. CR LF becomes a line break. The editor's cost per paragraph outweighs short
// lines, so consecutive lines, whether given in one text or one by one, share a paragraph in
// groups (the breaks inside it are line separators), and a very long line is cut into several
// paragraphs, which the editor lays out quickly. The editor's undo stack is switched off, since
// it would keep a second copy of everything shown, and the pages of a long line already shown are
// given back while the rest of it is still being read.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <deque>
#include <string>

class QPlainTextEdit;

namespace velmora {

class LogView : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t SliceBytes = 256 * 1024;
  // Lines kept together in one paragraph of the editor's document, and the most characters
  // one paragraph holds (a longer line goes on in the next paragraph).
  static constexpr int LinesPerBlock = 32;
  static constexpr int MaxBlockChars = 4096;
  // What the paragraph being filled already holds.
  struct BlockFill {
    int lines = 0;
    int chars = 0;
  };

  // `editor` must outlive this object (both usually belong to one form).
  explicit LogView(QPlainTextEdit* editor, QObject* parent = nullptr);

  void Clear();
  // Appends `text` as the next line (its own line breaks start further lines).
  void AppendLine(std::string text);
  // Whether lines still wait to be shown.
  bool Pending() const { return !queue_.empty(); }
  // Shows everything still waiting, at once.
  void Flush();

 private:
  struct Line {
    std::string text;
    std::size_t offset = 0;
    std::size_t released = 0;  // bytes before this have been given back
    bool started = false;
  };

  void ShowSlice();
  // Moves the queue's head into the document: the whole lines that fit into SliceBytes, or one
  // slice of a longer line.
  void MoveOneSlice();

  QPlainTextEdit* editor_;
  QTimer timer_;
  std::deque<Line> queue_;
  bool documentEmpty_ = true;
  BlockFill block_;
};

}  // namespace velmora
