// Runs one command line as a child process and returns what it wrote to standard output.
//
// RunCommand creates three pipes, starts the child directly (no shell) with the pipes as its
// standard streams, and serves them with one PipeWriter (standard input) and two
// PipeReader objects (standard output and standard error). The calling thread waits
// for the child in slices of PollInterval milliseconds, the last one ending at the time-out;
// after each slice OnPoll sees the output reader and OnCancelQuery may stop the run. A signal
// that interrupts a wait does not lengthen it. Where pipes can be polled (POSIX) the
// calling thread reads both outputs itself during the first slice, and the readers' threads
// start only for pipes still open after it, before any callback runs: a short command then
// needs no thread besides the caller's. Once the child has ended the readers are drained and
// the output is handed over without a copy.
//
// A descendant that outlives the child and keeps its output open, writing to it or not,
// delays the result by PipeDrainLimit at most; what it writes until then is kept, and it is
// left running. On a time-out, a cancel or a callback error the output is thrown away: the
// pipe threads stop at once.
//
// On Windows the command line goes whole to CreateProcessW (the child parses it); the child
// gets its three pipe ends and no other handle of ours, and runs in a job object, through
// which a time-out, a cancel or a callback error ends its descendants as well. On POSIX the
// command line is split into words with shell quoting rules (see command_words.h) and the
// first word is looked up on PATH; nothing is expanded; the child leads a process group of
// its own, which those errors kill.
//
// The program runs every task through RunCommand (run/task_command.cpp).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/errors.h"
#include "exec/child_process.h"
#include "exec/output_stream.h"
#include "exec/pipe_io.h"
#include "exec/pipe_thread_pool.h"
#include "exec/terminal_lender.h"

namespace velmora {

// The length of one wait slice, in milliseconds.
inline constexpr int PollInterval = 100;

// A task's time limit, and a request's unless it says otherwise, in milliseconds.
inline constexpr std::int64_t OneHourMs = 3'600'000;

// How long the pipe threads go on once the child's end has been seen, in milliseconds.
inline constexpr int PipeDrainLimit = 1000;

// The thread of a pipe reader or writer and the deadline its pipe calls watch. The body runs on
// a thread of the shared PipeThreadPool (pipe_thread_pool.h), or on one of its own when the pool
// cannot start one. Its owner holds it as its last member, so the body has ended before the
// rest of the owner goes.
class PipeThread {
 public:
  // Starts body at once, or keeps it for Start when startNow is false. Throws EOSError with the
  // thread library's error number when no thread can be started for it.
  explicit PipeThread(std::function<void()> body, bool startNow = true);
  PipeThread(const PipeThread&) = delete;
  PipeThread& operator=(const PipeThread&) = delete;
  ~PipeThread() { WaitFor(); }

  // Starts the body kept by the constructor; throws as the constructor does.
  void Start();

  const PipeDeadline& Deadline() const noexcept { return deadline_; }
  void StopAt(PipeDeadline::Clock::time_point deadline) noexcept {
    deadline_.Set(deadline);
    body_.DeadlineChanged();
  }
  // Returns at once for a body never started.
  void WaitFor() noexcept { body_.Wait(); }

 private:
  PipeDeadline deadline_;
  std::function<void()> kept_;
  PipeBody body_;
};

// Where a PipeReader hands each piece it reads: OnRead with Stream. An error OnRead raises is
// dropped, and so are its later calls, while the reading goes on.
struct PipeTap {
  const OutputCallback* OnRead = nullptr;  // must outlive the reader; null: none
  OutputStream Stream = OutputStream::Output;
  // Only about the last KeptBytes bytes are held.
  std::size_t KeptBytes = std::numeric_limits<std::size_t>::max();
};

// Drains one pipe into memory on a thread of its own, in reads of up to PipeReadSize bytes
// (pipe_io.h), until the pipe ends or the time given to StopAt comes. The pipe end stays the
// caller's and must outlive this object. Output bytes are kept exactly as read.
class PipeReader {
 public:
  // Starts the thread at once. Throws EOSError with the thread library's error number when
  // it cannot be started.
  PipeReader(NativeHandle pipeHandle, void* hookContext);
  // Also hands each piece read to the tap (PipeTap), on the thread that read it.
  using Tap = PipeTap;
  // Without its thread, for a caller that first reads the pipe itself whenever WaitForPipes
  // (pipe_io.h) finds it ready, through ReadReady, and calls Start once it stops doing so
  // before the pipe has ended.
  struct Deferred {};
  PipeReader(NativeHandle pipeHandle, void* hookContext, Deferred, Tap tap = {});
  PipeReader(NativeHandle pipeHandle, void* hookContext, Tap tap);
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  // Waits for the thread to end; with a live writer on the pipe that means until it closes.
  ~PipeReader() = default;

  NativeHandle PipeHandle() const noexcept { return pipeHandle_; }
  void* HookContext() const noexcept { return hookContext_; }

  // Stop reading at `deadline`, even while data keeps coming: from then on WaitFor and the
  // destructor return at once (or a moment later, where a read blocked at that time has to
  // be broken off); what has been read by then is kept. Any thread may call it; the earliest
  // deadline given counts.
  void StopAt(PipeDeadline::Clock::time_point deadline) noexcept { thread_.StopAt(deadline); }

  // Blocks until the thread has ended. Call from the owning thread only.
  void WaitFor() { thread_.WaitFor(); }

  // Before Start only: one read of the pipe, which must be ready. False once it has ended.
  bool ReadReady();
  // Starts the thread of a reader made Deferred; throws as the first constructor does.
  void Start() { thread_.Start(); }

  // A copy of everything collected so far; safe while the thread runs (for OnPoll).
  std::string PartialText() const;

  // Wait for the end, then return the whole content: CollectedText copies it, while
  // TakeCollectedText hands the buffer over and leaves the reader empty. Either rethrows a
  // failure to store the data (std::bad_alloc); the pipe was drained all the same.
  std::string CollectedText();
  std::string TakeCollectedText();

 private:
  void Execute() noexcept;
  void Store(const char* data, std::size_t count);

  NativeHandle pipeHandle_;
  void* hookContext_;
  Tap tap_;
  mutable std::mutex mutex_;
  std::string buffer_;
  bool trimmed_ = false;  // its start has gone
  std::exception_ptr failure_;
  PipeThread thread_;
};

// Feeds a text into one pipe on a thread of its own, in chunks of up to 4096 bytes, then
// closes the pipe so that the reader sees the end of its input. A broken pipe ends the
// writing quietly; so does the time given to StopAt, whether the pipe is full or not.
class PipeWriter {
 public:
  // Takes ownership of pipeHandle and starts the thread at once. Throws like the reader when
  // it cannot be started; the handle is closed then.
  PipeWriter(UniqueHandle pipeHandle, std::string inputText);
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;
  // Waits for the thread to end; the pipe is closed by then.
  ~PipeWriter() = default;

  void StopAt(PipeDeadline::Clock::time_point deadline) noexcept { thread_.StopAt(deadline); }
  void WaitFor() { thread_.WaitFor(); }

 private:
  void Execute() noexcept;

  UniqueHandle pipeHandle_;
  std::string input_;
  PipeThread thread_;
};

using PollCallback = std::function<void(PipeReader&)>;
using CancelQueryCallback = std::function<bool(ProcessHandle, void*)>;

// What one run of a command is given. Only CommandLine must be set; the rest runs the command
// with no input, in the program's folder, under the program's account, for at most Timeout.
struct CommandRequest {
  std::string CommandLine;
  // Written to the child's standard input, which is then closed.
  std::string InputText;
  // Milliseconds from the start; zero or less allows one wait slice.
  std::int64_t Timeout = OneHourMs;
  // Another account to run under (Windows only); Password is never stored or shown.
  std::string UserName;
  std::string Domain;
  std::string Password;
  // After each wait slice, with the output's reader.
  PollCallback OnPoll;
  // Empty: the program's own current folder.
  std::string WorkingDirectory;
  // After each wait slice; true stops the run.
  CancelQueryCallback OnCancelQuery;
  // Each piece of the output and of the error output as it is read, on the thread that reads
  // it (see PipeReader::Tap); what RunCommand returns stays the same.
  OutputCallback OnOutput;
  // Of each stream only about the last KeptOutputBytes bytes are held: what RunCommand
  // returns, and the standard error in an exit code's error, are then that end (cut at a
  // character where the cut can be seen), for a caller that takes the rest from OnOutput.
  std::size_t KeptOutputBytes = std::numeric_limits<std::size_t>::max();
  // Handed to OnCancelQuery as it is.
  void* HookContext = nullptr;
  // Lends the terminal to a child that stops for want of it (terminal_lender.h); without it
  // such a stop fails the run at once.
  ITerminalLender* Terminal = nullptr;
  // Applied in order to the program's environment for the child; empty: it inherits it.
  EnvironmentChanges Environment;
  // The command line goes to the platform's shell as one argument (child_process.h).
  bool Shell = false;
  // The time-out's message; empty: "Timeout running " + CommandLine.
  std::string TimeoutMessage;
};

// Errors, in the order they can occur:
//   Exception "Unable to create input Pipe for process" (and stdout / stderr);
//   EOSError with the system's code of a failed start. Windows: the last error of the start
//     (CreateProcessWithLogonW for a non-empty UserName), ERROR_INVALID_PARAMETER for a zero
//     byte in CommandLine or WorkingDirectory or an Environment change that cannot be made,
//     ERROR_CANCELLED once StopRunningChildren has been called. POSIX: the errno (ENOENT for no
//     program word, EINVAL for an unclosed quote, a zero byte or an Environment change that cannot
//     be made, ENOSYS for a non-empty UserName, which is not supported there, ECANCELED once
//     StopRunningChildren has been called);
//   EOSError with the thread library's error number when a pipe thread cannot start;
//   whatever OnPoll or OnCancelQuery throws, unchanged;
//   Exception "Canceled by user: " + CommandLine when OnCancelQuery returns true;
//   Exception "Timeout running " + CommandLine, or TimeoutMessage when it is given;
//   Exception "Stopped waiting for the terminal, which no task can have in this run: " +
//     CommandLine, when the child stops for want of the terminal and it cannot be lent;
//   Exception "Out of memory collecting the standard output of " + CommandLine (or "standard
//     error");
//   EExitCode (base/errors.h) with the exit code X when it is not 0: unsigned 32-bit on
//     Windows; on POSIX 128 + N for death by signal N.
// Any other failure of the run itself is an Exception as well ("Out of memory running " +
// CommandLine, for one), never another type: only the callbacks' errors are passed on as
// they are.
// Cancel, time-out and callback errors first end the child and its descendants (exit code
// 1223 on Windows). Every path ends the pipe threads and closes every handle the call
// created. Password is never stored or shown; on Windows its wide copy is wiped after use.
std::string RunCommand(const CommandRequest& request);

// The same with the request's members as arguments, in its order.
std::string RunCommand(const std::string& CommandLine, const std::string& InputText,
                       std::int64_t Timeout, const std::string& UserName, const std::string& Domain,
                       const std::string& Password, const PollCallback& OnPoll,
                       const std::string& WorkingDirectory,
                       const CancelQueryCallback& OnCancelQuery, void* HookContext);

}  // namespace velmora
