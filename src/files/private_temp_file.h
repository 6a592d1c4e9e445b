// A file of the program's own in the temporary folder, for data too large to hold in memory
// (a task's output waiting for the log). Nobody else can open it, and it goes once closed,
// however the program ends: on POSIX it has no name (O_TMPFILE, or a name removed at once) and
// mode 0600; on Windows it is opened with no sharing, the private descriptor, and deleted on
// close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/native_handle.h"

namespace velmora {

class PrivateTempFile {
 public:
  // Throws EOSError when none can be made.
  PrivateTempFile();
  PrivateTempFile(PrivateTempFile&&) noexcept = default;
  PrivateTempFile& operator=(PrivateTempFile&&) noexcept = default;
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;
  ~PrivateTempFile() = default;

  // Appends all of `bytes` at the end; throws EOSError (a full disk, say).
  void Append(std::string_view bytes);
  // Up to `size` bytes from `offset` into `buffer`; the count read, 0 at the end. Throws
  // EOSError.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
  std::uint64_t Size() const { return size_; }

 private:
  UniqueHandle handle_;
  std::uint64_t size_ = 0;
};

}  // namespace velmora
