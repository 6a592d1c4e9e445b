// What a program writes for a terminal, turned into plain lines for a display that is no
// terminal (a log area, or a terminal that other lines share).
//
// Escape sequences (colours, cursor moves, window titles: ESC [ ... final, ESC ] ... BEL or
// ESC \, and the two-byte ones) are removed, and so is every other control character but the
// tab. A CR rewrites the line: the text after it takes the place of the line so far, so a
// progress line redrawn a hundred times is one line; CR LF ends a line like LF. A backspace
// takes back the character before it. A sequence split between two pieces of input is
// recognised all the same; one that never ends gives up at a line end or after
// MaxSequenceBytes. A line longer than MaxLineBytes ends there (cut between UTF-8 characters),
// so that what is held stays small whatever comes.
//
// Bytes are kept as they are otherwise: invalid UTF-8 is the display's to repair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class DisplayLines {
 public:
  static constexpr std::size_t MaxLineBytes = 16 * 1024;
  static constexpr std::size_t MaxSequenceBytes = 256;

  // Takes the next piece of input and appends each line it ends to `ended`, in order, each
  // followed by '\n'. Plain text goes in runs, not byte by byte: a chatty task's lines cost
  // little more than their copy.
  void Feed(std::string_view bytes, std::string& ended);
  // The line being written, as it stands: what came after the last line end.
  const std::string& Open() const { return line_; }
  // Whether anything has come since the last line end (an open line may be empty: "\r" alone).
  bool HasOpen() const { return open_; }
  // Ends the open line as if a line end had come and returns it; starts afresh.
  std::string TakeOpen();

 private:
  enum class State : unsigned char {
    Text,
    Escape,        // after ESC
    Control,       // ESC [ parameters and intermediates, until the final byte
    Intermediate,  // ESC followed by intermediates, until the final byte
    String,        // ESC ] (and P, X, ^, _): until BEL or ESC \ (string terminator)
    StringEscape,  // ESC inside a string
  };

  // Takes the plain bytes from `at` on as text, up to the first control byte; returns where
  // it stopped.
  std::size_t PlainRun(std::string_view bytes, std::size_t at, std::string& ended);
  void Text(char byte, std::string& ended);
  // Adds `text`, which holds no control byte but a tab, to the line.
  void Append(std::string_view text, std::string& ended);
  void EndLine(std::string& ended);
  // Leaves a sequence and takes `byte` as text again.
  void Abandon(char byte, std::string& ended);

  std::string line_;
  State state_ = State::Text;
  std::size_t sequenceBytes_ = 0;
  bool open_ = false;
  bool rewrite_ = false;  // a CR came: the next character starts the line again
};

}  // namespace velmora
