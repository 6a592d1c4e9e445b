#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "app/read_whole_file.h"
#include "common/native_handle.h"

namespace velmora {

FileReadResult ReadWholeFile(const std::string& fileName, std::string& contents,
                             std::size_t limit) {
  contents.clear();
  const UniqueHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    return {errno, false};
  }
  const int fd = static_cast<int>(file.Get());
  // One byte beyond the limit is read at most: it is what tells a file of exactly `limit`
  // bytes from a longer one.
  const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
  struct stat info {};
  std::size_t size = 64 * 1024;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<std::size_t>(info.st_size) > limit) {
      return {0, true};
    }
    // One spare byte lets the end of the file show without growing the buffer. The size is
    // only a hint: the file may change while it is read.
    size = static_cast<std::size_t>(info.st_size) + 1;
  }
  // Read straight into the result: the document is parsed in this very buffer.
  contents.resize(std::min(size, most));
  std::size_t used = 0;
  for (;;) {
    if (used == contents.size()) {
      if (used == most) {
        contents.clear();
        contents.shrink_to_fit();
        return {0, true};
      }
      contents.resize(std::min(contents.size() * 2, most));
    }
    const ssize_t got = ::read(fd, contents.data() + used, contents.size() - used);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      contents.clear();
      return {error, false};
    }
    if (got == 0) {
      contents.resize(used);
      return {};
    }
    used += static_cast<std::size_t>(got);
  }
}

}  // namespace velmora
