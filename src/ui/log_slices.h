// The log area's lines on their way into a text control, free of any toolkit.
//
// Appended lines wait in a queue, in order. Next takes the head of the queue as one slice: the
// whole lines that fit into SliceBytes of input together, or SliceBytes of a longer line, cut
// only between UTF-8 characters and never inside a CR LF pair, so that a caller showing one
// slice per turn of its event loop keeps the loop running. Each line, and each slice of a long
// one, is repaired on its own: an invalid byte shows as U+FFFD while the queued text stays as it
// was given. CR LF and LF become the chosen line break, and a break comes between lines. The
// pages of a long line already taken are given back while the rest of it is still being read.
//
// A control that can hold only so much text skips what it would drop anyway: DropOldest leaves
// only the newest waiting text.
//
// Text editors whose cost per paragraph outweighs short lines (Qt's) take the Paragraphs
// breaks: consecutive lines share a paragraph in groups of LinesPerBlock (the breaks inside it
// are U+2028 LINE SEPARATOR, between paragraphs '\n'), and a line is cut into paragraphs of at
// most MaxBlockChars UTF-16 units, never inside a character, since an editor lays a paragraph
// out whole after every insertion.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace velmora {

class LogSlices {
 public:
  static constexpr std::size_t SliceBytes = 256 * 1024;
  static constexpr int LinesPerBlock = 32;
  static constexpr int MaxBlockChars = 4096;

  enum class Breaks {
    Lf,          // '\n'
    CrLf,        // "\r\n", as a Win32 edit control wants them
    Paragraphs,  // grouped, as above
  };

  // `sliceBytes`: the most input one slice takes.
  explicit LogSlices(Breaks breaks, std::size_t sliceBytes = SliceBytes)
      : breaks_(breaks), sliceBytes_(sliceBytes) {}

  // Drops what waits; the next line is the first of an empty control.
  void Clear();
  // Queues `text` as the next line (its own line breaks start further lines). True when it is
  // a slice or more long: it has nothing to wait for.
  bool Append(std::string text);
  // Whether lines still wait.
  bool Pending() const { return !queue_.empty(); }
  // Whether no line has been taken since the start or the last Clear.
  bool ControlEmpty() const { return controlEmpty_; }
  // The bytes of the lines that wait, breaks between them left out.
  std::size_t PendingBytes() const { return pendingBytes_; }
  // Drops the oldest waiting text so that at most `keepBytes` wait: whole lines, and the head
  // of a longer one up to a line break inside it; only a line longer than `keepBytes` with no
  // break in reach loses its head up to a character's start. The next slice starts a new line,
  // as if one stood before it. False when nothing had to go.
  bool DropOldest(std::size_t keepBytes);
  // The next slice as valid UTF-8, to be appended at the control's end; empty when nothing
  // waits. Valid until the next call on this object.
  std::string_view Next();

 private:
  struct Line {
    std::string Text;
    std::size_t Offset = 0;
    std::size_t Released = 0;  // bytes before this have been given back
    bool Started = false;
    std::size_t Rest() const { return Text.size() - Offset; }
  };
  // What the paragraph being filled already holds.
  struct BlockFill {
    int Lines = 0;
    int Chars = 0;
  };

  // Gives back the pages of a long line's text already taken.
  static void ReleaseTaken(Line& line);
  void AppendPiece(std::string_view piece);
  void AppendBreak();
  // A run of ASCII characters other than CR and LF.
  void AppendAscii(std::string_view run);
  // One character of `units` UTF-16 units, given as its UTF-8 bytes.
  void AppendCharacter(std::string_view bytes, int units);

  Breaks breaks_;
  std::size_t sliceBytes_;
  std::deque<Line> queue_;
  std::size_t pendingBytes_ = 0;
  std::string slice_;
  bool controlEmpty_ = true;
  BlockFill block_;
};

// The end of the slice of `text` that starts at `begin`: at most `maxBytes` further, moved back
// so that it splits neither a UTF-8 sequence nor a CR LF pair (never back to `begin` itself).
std::size_t LogSliceEnd(std::string_view text, std::size_t begin,
                        std::size_t maxBytes = LogSlices::SliceBytes);

}  // namespace velmora
