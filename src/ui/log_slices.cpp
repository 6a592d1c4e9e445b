#include "ui/log_slices.h"

#include <algorithm>
#include <utility>

#include "base/utf8_text.h"
#include "ui/log_memory.h"

namespace velmora {
namespace {

// How much of a line is taken before its pages are given back.
constexpr std::size_t ReleaseStep = 4 * LogSlices::SliceBytes;

constexpr std::string_view LineSeparator = "\xE2\x80\xA8";

bool IsPlainByte(char byte) {
  return static_cast<unsigned char>(byte) < 0x80U && byte != '\r' && byte != '\n';
}

}  // namespace

std::size_t LogSliceEnd(std::string_view text, std::size_t begin, std::size_t maxBytes) {
  const std::size_t end = begin + maxBytes;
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

void LogSlices::Clear() {
  queue_.clear();
  pendingBytes_ = 0;
  controlEmpty_ = true;
  block_ = {};
}

bool LogSlices::Append(std::string text) {
  const bool large = text.size() >= sliceBytes_;
  pendingBytes_ += text.size();
  queue_.push_back(Line{.Text = std::move(text)});
  return large;
}

std::string_view LogSlices::Next() {
  slice_.clear();
  std::size_t taken = 0;
  while (!queue_.empty()) {
    Line& line = queue_.front();
    if (taken > 0 && taken + line.Rest() + 1 > sliceBytes_) {
      break;
    }
    if (!line.Started) {
      if (!controlEmpty_) {
        AppendBreak();
      }
      line.Started = true;
      controlEmpty_ = false;
    }
    const std::size_t end = LogSliceEnd(line.Text, line.Offset, sliceBytes_);
    AppendPiece(std::string_view(line.Text).substr(line.Offset, end - line.Offset));
    taken += end - line.Offset + 1;
    pendingBytes_ -= end - line.Offset;
    line.Offset = end;
    if (line.Offset < line.Text.size()) {
      ReleaseTaken(line);
      break;
    }
    queue_.pop_front();
  }
  return slice_;
}

bool LogSlices::DropOldest(std::size_t keepBytes) {
  if (pendingBytes_ <= keepBytes) {
    return false;
  }
  while (pendingBytes_ - queue_.front().Rest() >= keepBytes) {
    pendingBytes_ -= queue_.front().Rest();
    queue_.pop_front();
    if (queue_.empty()) {
      break;
    }
  }
  if (pendingBytes_ > keepBytes) {
    Line& line = queue_.front();
    const std::string_view text = line.Text;
    std::size_t cut = line.Offset + (pendingBytes_ - keepBytes);
    const std::size_t lineBreak = text.find('\n', cut);
    if (lineBreak != std::string_view::npos) {
      cut = lineBreak + 1;
    } else if (line.Rest() <= keepBytes) {
      cut = text.size();
    } else {
      while (cut < text.size() && IsContinuationByte(text[cut])) {
        ++cut;
      }
    }
    pendingBytes_ -= cut - line.Offset;
    line.Offset = cut;
    line.Started = false;
    if (line.Offset == text.size()) {
      queue_.pop_front();
    } else {
      ReleaseTaken(line);
    }
  }
  controlEmpty_ = false;
  block_ = {};
  return true;
}

void LogSlices::ReleaseTaken(Line& line) {
  if (line.Offset - line.Released >= ReleaseStep) {
    ReleaseReadMemory(line.Text.data() + line.Released, line.Offset - line.Released);
    line.Released = line.Offset;
  }
}

void LogSlices::AppendPiece(std::string_view piece) {
  slice_.reserve(slice_.size() + piece.size() + piece.size() / 8);
  std::size_t at = 0;
  while (at < piece.size()) {
    const char byte = piece[at];
    if (IsPlainByte(byte)) {
      std::size_t end = at + 1;
      while (end < piece.size() && IsPlainByte(piece[end])) {
        ++end;
      }
      AppendAscii(piece.substr(at, end - at));
      at = end;
    } else if (byte == '\n' || (byte == '\r' && at + 1 < piece.size() && piece[at + 1] == '\n')) {
      AppendBreak();
      at += byte == '\n' ? 1 : 2;
    } else if (byte == '\r') {
      AppendCharacter(piece.substr(at, 1), 1);
      ++at;
    } else {
      const Utf8Sequence sequence = NonAsciiSequenceAt(piece, at);
      if (sequence.Valid) {
        // Beyond the basic plane a character takes two UTF-16 units.
        AppendCharacter(piece.substr(at, sequence.Length), sequence.Length == 4 ? 2 : 1);
      } else {
        AppendCharacter(Utf8Replacement, 1);
      }
      at += sequence.Length;
    }
  }
}

void LogSlices::AppendBreak() {
  switch (breaks_) {
    case Breaks::Lf:
      slice_ += '\n';
      return;
    case Breaks::CrLf:
      slice_ += "\r\n";
      return;
    case Breaks::Paragraphs:
      if (++block_.Lines < LinesPerBlock && block_.Chars < MaxBlockChars) {
        slice_ += LineSeparator;
        ++block_.Chars;
      } else {
        slice_ += '\n';
        block_ = {};
      }
      return;
  }
}

void LogSlices::AppendAscii(std::string_view run) {
  if (breaks_ != Breaks::Paragraphs) {
    slice_ += run;
    return;
  }
  while (!run.empty()) {
    if (block_.Chars >= MaxBlockChars) {
      slice_ += '\n';
      block_ = {};
    }
    const std::size_t count =
        std::min(run.size(), static_cast<std::size_t>(MaxBlockChars - block_.Chars));
    slice_ += run.substr(0, count);
    block_.Chars += static_cast<int>(count);
    run.remove_prefix(count);
  }
}

void LogSlices::AppendCharacter(std::string_view bytes, int units) {
  if (breaks_ == Breaks::Paragraphs) {
    if (block_.Chars >= MaxBlockChars) {
      slice_ += '\n';
      block_ = {};
    }
    block_.Chars += units;
  }
  slice_ += bytes;
}

}  // namespace velmora
