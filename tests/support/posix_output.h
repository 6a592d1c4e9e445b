// POSIX test helpers for console output: a scoped redirection of descriptor 1, an owned
// descriptor, and a standard output on which every write fails.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace velmora::test {

// Points standard output at `fd` for the object's lifetime, then puts the old one back.
class ScopedStdoutRedirect {
 public:
  explicit ScopedStdoutRedirect(int fd) : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    dup2(fd, STDOUT_FILENO);
  }
  ~ScopedStdoutRedirect() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  ScopedStdoutRedirect(const ScopedStdoutRedirect&) = delete;
  ScopedStdoutRedirect& operator=(const ScopedStdoutRedirect&) = delete;

 private:
  int saved_;
};

// An open descriptor closed at scope end.
class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int Get() const { return fd_; }
  int* Out() { return &fd_; }

 private:
  int fd_;
};

// Standard output on /dev/full for the object's lifetime: every write fails with ENOSPC.
class FailingStandardOutput {
 public:
  static constexpr std::uint32_t ExpectedCode = ENOSPC;
  bool Ready() const { return full_.Get() >= 0; }

 private:
  ScopedFd full_{open("/dev/full", O_WRONLY | O_CLOEXEC)};
  ScopedStdoutRedirect redirect_{full_.Get()};
};

}  // namespace velmora::test
