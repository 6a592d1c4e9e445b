// Test helpers for console output: a capturing sink and a scoped redirection of descriptor 1.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "diag/output_sink.h"

namespace velmora::testing {

class CaptureSink final : public OutputSink {
 public:
  void Write(std::string_view text) override { text_ += text; }
  std::string Take() { return std::exchange(text_, std::string()); }

 private:
  std::string text_;
};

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

}  // namespace velmora::testing
