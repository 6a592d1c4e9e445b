// The only owner of a POSIX file descriptor, for the *_posix.cpp files: closed on every path.
#pragma once

#include <unistd.h>

namespace velmora {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace velmora
