// A running task's standard output, kept for the log until the task has ended, so that what
// the log shows after "With result command:" need not wait in memory: of a view that keeps at
// most `keptBytes` of it (a window's log area) only that end is held, in memory; a view that
// shows all of it (--console=log) gets everything, from memory up to MemoryBytes and beyond
// that from a PrivateTempFile (files/private_temp_file.h). Should no temporary file be
// possible, everything stays in memory rather than any of it being lost.
//
// Append is called by the threads that read the output, one at a time; the rest only once the
// command has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "files/private_temp_file.h"

namespace velmora {

class OutputSpool {
 public:
  static constexpr std::size_t MemoryBytes = std::size_t{4} << 20U;
  static constexpr std::size_t PieceBytes = std::size_t{1} << 20U;
  static constexpr std::uint64_t All = std::numeric_limits<std::uint64_t>::max();

  explicit OutputSpool(std::uint64_t keptBytes = All) : kept_(keptBytes) {}

  void Append(std::string_view bytes);
  // Every byte appended since the start or the last Clear.
  std::uint64_t Size() const { return size_; }
  // Whether the start has gone (more came than is kept).
  bool Cut() const { return size_ > held_; }
  // What is kept, in order, in pieces of at most PieceBytes; throws EOSError when the file
  // cannot be read.
  void Read(const std::function<void(std::string_view piece)>& piece) const;
  void Clear();

 private:
  std::uint64_t kept_;
  std::uint64_t size_ = 0;
  std::uint64_t held_ = 0;  // of the last bytes: in memory_, or in file_
  std::string memory_;
  std::optional<PrivateTempFile> file_;
  bool noFile_ = false;  // a file could not be made or written: memory only
};

// Appends `output` to a log in pieces that break nothing: each piece but the last ends where a
// line break stood (the break, CR LF or LF, left out, since the log puts one between two
// appends), so that the log shows what one append of the whole would have shown. Only a line
// longer than `longestLine` is cut without a break.
void AppendInLines(const OutputSpool& output, std::size_t longestLine,
                   const std::function<void(std::string line)>& append);

}  // namespace velmora
