#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "base/native_handle.h"
#include "files/read_whole_file.h"
#include "files/read_whole_file_loop.h"

namespace velmora {

namespace {

FileReadResult ReadOpenFile(int fd, std::string& contents, std::size_t limit) {
  struct stat info {};
  std::optional<std::uint64_t> knownSize;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    knownSize = static_cast<std::uint64_t>(info.st_size);
  }
  return ReadGrowing(contents, knownSize, limit, [fd](char* data, std::size_t size) {
    for (;;) {
      const ssize_t got = ::read(fd, data, size);
      if (got >= 0) {
        return ReadStep{static_cast<std::size_t>(got), 0};
      }
      if (errno != EINTR) {
        return ReadStep{0, errno};
      }
    }
  });
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& fileName, std::string& contents,
                             std::size_t limit) {
  contents.clear();
  const UniqueHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    return {errno, false};
  }
  return ReadOpenFile(static_cast<int>(file.Get()), contents, limit);
}

FileReadResult ReadStandardInput(std::string& contents, std::size_t limit) {
  contents.clear();
  return ReadOpenFile(STDIN_FILENO, contents, limit);
}

}  // namespace velmora
