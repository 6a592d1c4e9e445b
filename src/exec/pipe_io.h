// Pipe ends and the blocking operations the pipe threads perform on them.
//
// A NativeHandle is the platform's pipe end (a descriptor on POSIX). UniqueHandle is its only
// owner. ReadPipe and WritePipe block without using processor time until the pipe is ready,
// and also watch a PipeDeadline: once a deadline has been set they give up when it comes,
// whatever the pipe does, even while data keeps flowing. That keeps a descendant of a
// finished child, which may hold the pipe open and write to it for ever, from holding up the
// caller.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/native_handle.h"

namespace velmora {

struct PipeEnds {
  UniqueHandle Read;
  UniqueHandle Write;
};

// Creates an anonymous pipe with the default buffer size. Neither end reaches a child process
// unless it is handed over explicitly as one of its standard streams. False on failure.
bool CreatePipe(PipeEnds& ends) noexcept;

// When the pipe operations of one thread give up: never until Set, then at the moment set
// (the earliest, when set more than once). Set may be called from any thread.
// Errors: the constructor throws EOSError when the platform object cannot be created.
class PipeDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  PipeDeadline();
  void Set(Clock::time_point deadline) noexcept;
  // Nothing until Set has been called.
  std::optional<Clock::time_point> Get() const noexcept;
  // Becomes ready at the first Set and stays ready.
  NativeHandle Handle() const noexcept { return handle_.Get(); }

 private:
  UniqueHandle handle_;
  std::atomic<Clock::rep> deadline_;
};

// One blocking read of at most size bytes. Returns the count read, or 0 at the end of the
// pipe, on failure, or once the deadline has come.
std::size_t ReadPipe(NativeHandle pipe, char* buffer, std::size_t size,
                     const PipeDeadline& deadline) noexcept;

enum class WriteOutcome { Written, Broken, GaveUp };

// Called once on the writing thread before its first WritePipe: a broken pipe must never
// raise a signal in the program.
void PrepareWritingThread(NativeHandle pipe) noexcept;

// Writes all size bytes, blocking while the pipe is full. Broken: the reading side is gone
// (or the write failed otherwise); GaveUp: the deadline came first.
WriteOutcome WritePipe(NativeHandle pipe, const char* data, std::size_t size,
                       const PipeDeadline& deadline) noexcept;

}  // namespace velmora
