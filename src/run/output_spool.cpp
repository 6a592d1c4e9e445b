#include "run/output_spool.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "base/utf8_text.h"

namespace velmora {

void OutputSpool::Append(std::string_view bytes) {
  size_ += bytes.size();
  if (kept_ == 0) {
    return;
  }
  if (file_ && !noFile_) {
    try {
      file_->Append(bytes);
      held_ += bytes.size();
      return;
    } catch (const Exception&) {
      // A full disk: what the file holds is read back, and the rest stays in memory.
      noFile_ = true;
    }
  }
  memory_.append(bytes);
  held_ += bytes.size();
  if (kept_ != All) {
    if (KeepEnd(memory_, static_cast<std::size_t>(kept_))) {
      held_ = memory_.size();
    }
    return;
  }
  if (!file_ && !noFile_ && memory_.size() > MemoryBytes) {
    try {
      file_.emplace();
      file_->Append(memory_);
      std::string().swap(memory_);
    } catch (const Exception&) {
      file_.reset();
      noFile_ = true;
    }
  }
}

void OutputSpool::Read(const std::function<void(std::string_view piece)>& piece) const {
  if (file_) {
    std::vector<char> buffer(PieceBytes);
    for (std::uint64_t offset = 0; offset < file_->Size();) {
      const std::size_t got = file_->ReadAt(offset, buffer.data(), buffer.size());
      if (got == 0) {
        break;
      }
      piece(std::string_view(buffer.data(), got));
      offset += got;
    }
  }
  std::string_view rest = memory_;
  if (Cut() && !file_) {
    rest.remove_prefix(CharacterStart(rest, rest.size() > kept_ ? rest.size() - kept_ : 0));
  }
  while (!rest.empty()) {
    const std::size_t size = std::min(rest.size(), PieceBytes);
    piece(rest.substr(0, size));
    rest.remove_prefix(size);
  }
}

void OutputSpool::Clear() {
  size_ = 0;
  held_ = 0;
  std::string().swap(memory_);
  file_.reset();
  noFile_ = false;
}

void AppendInLines(const OutputSpool& output, std::size_t longestLine,
                   const std::function<void(std::string line)>& append) {
  std::string carry;
  // What fits in one piece goes as one append, as it always has.
  if (!output.Cut() && output.Size() <= OutputSpool::PieceBytes) {
    output.Read([&carry](std::string_view piece) { carry.append(piece); });
    append(std::move(carry));
    return;
  }
  // Of an output whose start has gone, the log starts at a line's start.
  bool skipping = output.Cut();
  output.Read([&](std::string_view piece) {
    if (skipping) {
      const std::size_t lineEnd = piece.find('\n');
      if (lineEnd == std::string_view::npos) {
        return;
      }
      piece.remove_prefix(lineEnd + 1);
      skipping = false;
    }
    carry.append(piece);
    const std::size_t lineEnd = carry.rfind('\n');
    if (lineEnd == std::string::npos) {
      if (carry.size() > longestLine) {
        const std::size_t cut = CharacterStart(carry, longestLine);
        append(carry.substr(0, cut));
        carry.erase(0, cut);
      }
      return;
    }
    const bool crLf = lineEnd > 0 && carry[lineEnd - 1] == '\r';
    append(carry.substr(0, crLf ? lineEnd - 1 : lineEnd));
    carry.erase(0, lineEnd + 1);
  });
  append(std::move(carry));
}

}  // namespace velmora
