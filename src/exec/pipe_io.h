// Pipe ends and the blocking operations the pipe threads perform on them.
//
// A NativeHandle is the platform's pipe end (a descriptor on POSIX). UniqueHandle is its only
// owner. ReadPipe and WritePipe block without using processor time until the pipe is ready,
// and also watch a PipeWakeup: once it has been raised, a pipe that makes no progress for
// PipeIdleLimit milliseconds is given up. That keeps a descendant of a finished child, which
// still holds the pipe open, from holding up the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/native_handle.h"

namespace velmora {

// How long a pipe may stay quiet after its wake-up before it is given up (milliseconds).
inline constexpr int PipeIdleLimit = 1000;

struct PipeEnds {
  UniqueHandle Read;
  UniqueHandle Write;
};

// Creates an anonymous pipe with the default buffer size. Neither end reaches a child process
// unless it is handed over explicitly as one of its standard streams. False on failure.
bool CreatePipe(PipeEnds& ends) noexcept;

// A one-shot signal for the pipe threads: "the child has ended, stop once the pipe is idle".
// Errors: the constructor throws EOSError when the platform object cannot be created.
class PipeWakeup {
 public:
  PipeWakeup();
  void Raise() noexcept;
  NativeHandle Handle() const noexcept { return handle_.Get(); }

 private:
  UniqueHandle handle_;
};

// One blocking read of at most size bytes. Returns the count read, or 0 at the end of the
// pipe, on failure, or when the pipe stayed quiet for PipeIdleLimit after the wake-up.
std::size_t ReadPipe(NativeHandle pipe, char* buffer, std::size_t size,
                     const PipeWakeup& wakeup) noexcept;

enum class WriteOutcome { Written, Broken, GaveUp };

// Called once on the writing thread before its first WritePipe: a broken pipe must never
// raise a signal in the program.
void PrepareWritingThread(NativeHandle pipe) noexcept;

// Writes all size bytes, blocking while the pipe is full. Broken: the reading side is gone
// (or the write failed otherwise); GaveUp: no room came for PipeIdleLimit after the wake-up.
WriteOutcome WritePipe(NativeHandle pipe, const char* data, std::size_t size,
                       const PipeWakeup& wakeup) noexcept;

}  // namespace velmora
