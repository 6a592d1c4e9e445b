#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "app/read_whole_file.h"

namespace velmora {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

int ReadWholeFile(const std::string& fileName, std::string& contents) {
  contents.clear();
  const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    return errno;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // Only a hint: the file may grow or shrink while it is read.
    contents.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      contents.clear();
      return error;
    }
    if (got == 0) {
      return 0;
    }
    contents.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace velmora
