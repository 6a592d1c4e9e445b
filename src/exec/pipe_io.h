// Pipe ends and the blocking operations the pipe threads perform on them.
//
// A NativeHandle is the platform's pipe end; UniqueHandle is its only owner. ReadPipe and
// WritePipe block without using processor time until the pipe is ready, and also watch a
// PipeDeadline: once a deadline has been set they give up when it comes, whatever the pipe
// does, even while data keeps flowing. That keeps a descendant of a finished child, which may
// hold the pipe open and write to it for ever, from holding up the caller. A pipe body is
// waited for through its PipeBody (pipe_thread_pool.h), which breaks off a call still blocked
// at the deadline with BreakOffPipeCall.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "base/native_handle.h"

namespace velmora {

struct PipeEnds {
  UniqueHandle Read;
  UniqueHandle Write;
};

// Which end of a pipe is meant for a child process; the other one is the program's.
enum class ChildEnd { Read, Write };

// Creates an anonymous pipe with the default buffer size. The program's end never reaches a
// child process, and the child's end only when it is handed over as one of the child's
// standard streams. False on failure, with both ends closed.
bool CreatePipe(PipeEnds& ends, ChildEnd childEnd) noexcept;

// When the pipe operations of one thread give up: never until Set, then at the moment set
// (the earliest, when set more than once). Set may be called from any thread once Watch has
// returned, and before that from the thread that calls Watch.
//
// A pipe call blocked on another thread learns of a later Set through the platform's part,
// which Watch makes; the thread that starts the pipe thread calls it first. Until then Set only
// records the moment, which a pipe call that starts afterwards sees: a short command whose
// outputs the caller drains itself makes no such part.
class PipeDeadline {
 public:
  using Clock = std::chrono::steady_clock;
  // What a blocked pipe operation is told a deadline through; defined by
  // the platform's file.
  struct Notice;

  PipeDeadline();
  PipeDeadline(const PipeDeadline&) = delete;
  PipeDeadline& operator=(const PipeDeadline&) = delete;
  ~PipeDeadline();

  // Makes the platform's part, once; throws EOSError when it cannot be made. Called before the
  // thread whose pipe calls watch the deadline starts, on the thread that starts it.
  void Watch();
  void Set(Clock::time_point deadline) noexcept;
  // Nothing until Set has been called.
  std::optional<Clock::time_point> Get() const noexcept {
    const Clock::rep value = deadline_.load();
    if (value == Never) {
      return std::nullopt;
    }
    return Clock::time_point(Clock::duration(value));
  }
  bool HasCome() const noexcept {
    const auto until = Get();
    return until && Clock::now() >= *until;
  }
  Notice& GetNotice() const noexcept { return *notice_; }

 private:
  static constexpr Clock::rep Never = std::numeric_limits<Clock::rep>::max();

  // Keeps the earlier of the stored deadline and `deadline`.
  void Lower(Clock::time_point deadline) noexcept {
    const Clock::rep wanted = deadline.time_since_epoch().count();
    Clock::rep current = deadline_.load();
    while (wanted < current && !deadline_.compare_exchange_weak(current, wanted)) {
    }
  }

  std::unique_ptr<Notice> notice_;
  std::atomic<Clock::rep> deadline_{Never};
};

// How much one read of a pipe thread asks for, set by the platform's file: the design's 4096
// bytes where a read of a pipe is cheap, up to LargestPipeRead where each read is costly.
inline constexpr std::size_t LargestPipeRead = 65536;
extern const std::size_t PipeReadSize;

// One blocking read of at most size bytes. Returns the count read, or 0 at the end of the
// pipe, on failure, or once the deadline has come.
std::size_t ReadPipe(NativeHandle pipe, char* buffer, std::size_t size,
                     const PipeDeadline& deadline) noexcept;

// Whether WaitForPipes serves on this platform: POSIX pipes can be polled, Windows' anonymous
// pipes cannot.
extern const bool PipesCanBeWaitedFor;

// Waits at most `milliseconds` until one of `pipes` has data or has ended, and says which in
// `ready` (of the same length). A signal handled meanwhile ends the wait early with none ready,
// so that the caller waits again only for what is left of its own deadline. False when the
// wait failed, and where it is not served.
bool WaitForPipes(std::span<const NativeHandle> pipes, std::span<bool> ready,
                  int milliseconds) noexcept;

// One read of a pipe WaitForPipes found ready: the count read, 0 at the end of the pipe or on
// failure.
std::size_t ReadReadyPipe(NativeHandle pipe, char* buffer, std::size_t size) noexcept;

enum class WriteOutcome { Written, Broken, GaveUp };

// Called once on the writing thread before its first WritePipe, so that the end of the
// reading side is only ever reported as Broken, never as a fault of the program.
void PrepareWritingThread(NativeHandle pipe) noexcept;

// Writes all size bytes, blocking while the pipe is full. Broken: the reading side is gone
// (or the write failed otherwise); GaveUp: the deadline came first.
WriteOutcome WritePipe(NativeHandle pipe, const char* data, std::size_t size,
                       const PipeDeadline& deadline) noexcept;

// Breaks off the pipe call that `runner`, a thread running a pipe body whose deadline has
// come, may be blocked in, where the platform's calls do not watch the deadline themselves.
// Harmless when the thread is not inside a pipe call at that moment. The caller makes sure
// the thread is still running that body.
void BreakOffPipeCall(std::thread::native_handle_type runner) noexcept;

}  // namespace velmora
