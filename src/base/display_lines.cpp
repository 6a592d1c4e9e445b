#include "base/display_lines.h"

#include <algorithm>
#include <utility>

#include "base/utf8_text.h"

namespace velmora {
namespace {

constexpr char EscapeByte = '\x1B';
constexpr char Bell = '\x07';

bool InRange(char byte, unsigned char low, unsigned char high) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= low && value <= high;
}

bool IsPlain(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x20U && value != 0x7FU;
}

}  // namespace

std::size_t DisplayLines::PlainRun(std::string_view bytes, std::size_t at, std::string& ended) {
  std::size_t end = at;
  while (end < bytes.size() && IsPlain(bytes[end])) {
    ++end;
  }
  if (end > at) {
    Append(bytes.substr(at, end - at), ended);
  }
  return end;
}

void DisplayLines::Append(std::string_view text, std::string& ended) {
  if (rewrite_) {
    line_.clear();
    rewrite_ = false;
  }
  // Within the line's limit, cut only before a character's first byte, so that no character
  // is split.
  while (!text.empty()) {
    if (line_.size() >= MaxLineBytes && !IsContinuationByte(text.front())) {
      EndLine(ended);
    }
    const std::size_t room = line_.size() < MaxLineBytes ? MaxLineBytes - line_.size() : 1;
    const std::size_t take = std::min(text.size(), room);
    line_.append(text.substr(0, take));
    text.remove_prefix(take);
  }
  open_ = true;
}

void DisplayLines::Feed(std::string_view bytes, std::string& ended) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (state_ == State::Text) {
      i = PlainRun(bytes, i, ended);
      if (i == bytes.size()) {
        break;
      }
    }
    const char byte = bytes[i];
    switch (state_) {
      case State::Text:
        if (byte == EscapeByte) {
          state_ = State::Escape;
          sequenceBytes_ = 0;
        } else {
          Text(byte, ended);
        }
        break;
      case State::Escape:
        if (byte == '[') {
          state_ = State::Control;
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
          state_ = State::String;
        } else if (InRange(byte, 0x20, 0x2F)) {
          state_ = State::Intermediate;
        } else if (InRange(byte, 0x30, 0x7E)) {
          state_ = State::Text;
        } else if (byte != EscapeByte) {
          Abandon(byte, ended);
        }
        break;
      case State::Control:
      case State::Intermediate: {
        const unsigned char lastMiddle = state_ == State::Control ? 0x3F : 0x2F;
        if (InRange(byte, 0x20, lastMiddle)) {
          if (++sequenceBytes_ > MaxSequenceBytes) {
            Abandon(byte, ended);
          }
        } else if (InRange(byte, lastMiddle + 1, 0x7E)) {
          state_ = State::Text;
        } else if (byte == EscapeByte) {
          state_ = State::Escape;
          sequenceBytes_ = 0;
        } else {
          Abandon(byte, ended);
        }
        break;
      }
      case State::String:
        if (byte == Bell) {
          state_ = State::Text;
        } else if (byte == EscapeByte) {
          state_ = State::StringEscape;
        } else if (byte == '\n' || ++sequenceBytes_ > MaxSequenceBytes) {
          Abandon(byte, ended);
        }
        break;
      case State::StringEscape:
        if (byte == '\\') {
          state_ = State::Text;
        } else {
          // An escape that is no terminator ends the string and starts a sequence of its own.
          state_ = State::Escape;
          sequenceBytes_ = 0;
          --i;
        }
        break;
    }
  }
}

void DisplayLines::Text(char byte, std::string& ended) {
  if (byte == '\n') {
    EndLine(ended);
    return;
  }
  if (byte == '\r') {
    rewrite_ = true;
    open_ = true;
    return;
  }
  if (byte == '\b') {
    if (!rewrite_ && !line_.empty()) {
      // The whole character before, its continuation bytes with it.
      std::size_t end = line_.size() - 1;
      while (end > 0 && IsContinuationByte(line_[end])) {
        --end;
      }
      line_.resize(end);
    }
    return;
  }
  const bool control = InRange(byte, 0x00, 0x1F) || byte == '\x7F';
  if (control && byte != '\t') {
    return;
  }
  Append(std::string_view(&byte, 1), ended);
}

void DisplayLines::EndLine(std::string& ended) {
  // Cleared, not handed over: the line keeps its room for the next one.
  ended += line_;
  ended += '\n';
  line_.clear();
  open_ = false;
  rewrite_ = false;
}

void DisplayLines::Abandon(char byte, std::string& ended) {
  state_ = State::Text;
  Text(byte, ended);
}

std::string DisplayLines::TakeOpen() {
  std::string line = std::exchange(line_, std::string());
  open_ = false;
  rewrite_ = false;
  state_ = State::Text;
  return line;
}

}  // namespace velmora
