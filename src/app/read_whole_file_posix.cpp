#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "app/read_whole_file.h"
#include "common/native_handle.h"

namespace velmora {

int ReadWholeFile(const std::string& fileName, std::string& contents) {
  contents.clear();
  const UniqueHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    return errno;
  }
  const int fd = static_cast<int>(file.Get());
  struct stat info {};
  std::size_t size = 64 * 1024;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // One spare byte lets the end of the file show without growing the buffer. The size is
    // only a hint: the file may change while it is read.
    size = static_cast<std::size_t>(info.st_size) + 1;
  }
  // Read straight into the result: the document is parsed in this very buffer.
  contents.resize(size);
  std::size_t used = 0;
  for (;;) {
    if (used == contents.size()) {
      contents.resize(contents.size() * 2);
    }
    const ssize_t got = ::read(fd, contents.data() + used, contents.size() - used);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      contents.clear();
      return error;
    }
    if (got == 0) {
      contents.resize(used);
      return 0;
    }
    used += static_cast<std::size_t>(got);
  }
}

}  // namespace velmora
