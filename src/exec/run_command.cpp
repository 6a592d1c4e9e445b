#include "exec/run_command.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/utf8_text.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t WriteChunkSize = 4096;
constexpr std::chrono::milliseconds ChildLookStep{10};

// The three pipe threads of one run, destroyed writer first, then the output reader, then the
// error reader, whichever way the run ends.
struct PipeThreads {
  std::optional<PipeWriter> Writer;
  std::optional<PipeReader> Output;
  std::optional<PipeReader> Error;

  PipeThreads() = default;
  PipeThreads(const PipeThreads&) = delete;
  PipeThreads& operator=(const PipeThreads&) = delete;
  ~PipeThreads() {
    Writer.reset();
    Output.reset();
    Error.reset();
  }

  void StopAt(PipeDeadline::Clock::time_point deadline) noexcept {
    if (Writer) {
      Writer->StopAt(deadline);
    }
    if (Output) {
      Output->StopAt(deadline);
    }
    if (Error) {
      Error->StopAt(deadline);
    }
  }
};

// The error's own text goes with its code: the thread library reports C library error
// numbers, which are not the system's codes on every platform.
EOSError OSErrorOf(const std::system_error& error, const std::string& context) {
  const auto code = static_cast<std::uint32_t>(error.code().value());
  return EOSError(FormatOSErrorMessage(code, context + error.code().message()), code);
}

// An error raised by one of the caller's callbacks, carried through RunCommand's own error
// handling so that it reaches the caller unchanged.
struct CallbackError {
  std::exception_ptr Error;
};

template <typename Call>
auto CallBack(const Call& call) -> decltype(call()) {
  try {
    return call();
  } catch (...) {
    throw CallbackError{std::current_exception()};
  }
}

std::string Collect(PipeReader& reader, const char* stream, const std::string& commandLine) {
  try {
    return reader.TakeCollectedText();
  } catch (const std::bad_alloc&) {
    throw Exception(std::string("Out of memory collecting the ") + stream + " of " + commandLine);
  }
}

EExitCode ExitCodeError(const ExitStatus& status, const std::string& errorText,
                        std::string& standardOutput) {
  std::string message;
  try {
    message = FormatOSErrorMessage(status.Code, status.SystemText + " : " + errorText);
  } catch (const std::exception&) {
    message = FormatOSErrorMessage(status.Code, errorText);
  }
  return EExitCode(std::move(message), status.Code, std::move(standardOutput), status.SystemText);
}

}  // namespace

PipeThread::PipeThread(std::function<void()> body, bool startNow) : kept_(std::move(body)) {
  if (startNow) {
    Start();
  }
}

// A thread that cannot start is an operating-system failure like any other.
void PipeThread::Start() {
  try {
    body_ = PipeThreadPool::Shared().Start(std::move(kept_), deadline_);
  } catch (const std::system_error& error) {
    throw OSErrorOf(error, "Unable to start a pipe thread: ");
  }
}

PipeReader::PipeReader(NativeHandle pipeHandle, void* hookContext)
    : PipeReader(pipeHandle, hookContext, Tap{}) {}

PipeReader::PipeReader(NativeHandle pipeHandle, void* hookContext, Tap tap)
    : pipeHandle_(pipeHandle),
      hookContext_(hookContext),
      tap_(tap),
      thread_([this] { Execute(); }) {}

PipeReader::PipeReader(NativeHandle pipeHandle, void* hookContext, Deferred, Tap tap)
    : pipeHandle_(pipeHandle),
      hookContext_(hookContext),
      tap_(tap),
      thread_([this] { Execute(); }, false) {}

void PipeReader::Execute() noexcept {
  std::array<char, LargestPipeRead> chunk;
  for (;;) {
    const std::size_t count = ReadPipe(pipeHandle_, chunk.data(), PipeReadSize, thread_.Deadline());
    if (count == 0) {
      return;
    }
    Store(chunk.data(), count);
  }
}

bool PipeReader::ReadReady() {
  std::array<char, LargestPipeRead> chunk;
  const std::size_t count = ReadReadyPipe(pipeHandle_, chunk.data(), PipeReadSize);
  Store(chunk.data(), count);
  return count != 0;
}

void PipeReader::Store(const char* data, std::size_t count) {
  if (tap_.OnRead != nullptr && *tap_.OnRead && count != 0) {
    try {
      (*tap_.OnRead)(tap_.Stream, std::string_view(data, count));
    } catch (...) {
      tap_.OnRead = nullptr;
    }
  }
  const std::lock_guard lock(mutex_);
  // After a failure to store, the pipe is still drained so the child never blocks on it.
  if (failure_ || count == 0) {
    return;
  }
  try {
    buffer_.append(data, count);
    if (KeepEnd(buffer_, tap_.KeptBytes)) {
      trimmed_ = true;
    }
  } catch (...) {
    failure_ = std::current_exception();
    std::string().swap(buffer_);
  }
}

std::string PipeReader::PartialText() const {
  const std::lock_guard lock(mutex_);
  return buffer_;
}

std::string PipeReader::CollectedText() {
  WaitFor();
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  return buffer_;
}

std::string PipeReader::TakeCollectedText() {
  WaitFor();
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  if (trimmed_ && buffer_.size() > tap_.KeptBytes) {
    buffer_.erase(0, CharacterStart(buffer_, buffer_.size() - tap_.KeptBytes));
  }
  return std::exchange(buffer_, std::string());
}

PipeWriter::PipeWriter(UniqueHandle pipeHandle, std::string inputText)
    : pipeHandle_(std::move(pipeHandle)),
      input_(std::move(inputText)),
      thread_([this] { Execute(); }) {}

void PipeWriter::Execute() noexcept {
  PrepareWritingThread(pipeHandle_.Get());
  // A broken pipe stays broken and a deadline stays past, so the rest is not offered.
  for (std::size_t offset = 0; offset < input_.size(); offset += WriteChunkSize) {
    const std::size_t count = std::min(WriteChunkSize, input_.size() - offset);
    if (WritePipe(pipeHandle_.Get(), input_.data() + offset, count, thread_.Deadline()) !=
        WriteOutcome::Written) {
      break;
    }
  }
  pipeHandle_.Reset();
}

namespace {

// What one RunCommand call was given, by reference: neither entry copies a text of its caller's
// (the password among them).
struct RunRequest {
  const std::string& CommandLine;
  const std::string& InputText;
  std::int64_t Timeout;
  const std::string& UserName;
  const std::string& Domain;
  const std::string& Password;
  const PollCallback& OnPoll;
  const std::string& WorkingDirectory;
  const CancelQueryCallback& OnCancelQuery;
  void* HookContext;
  ITerminalLender* Terminal;
  const OutputCallback* OnOutput;
  const EnvironmentChanges& Environment;
  bool Shell;
  const std::string& TimeoutMessage;
  std::size_t KeptOutputBytes;
};

// The terminal while a child has it, given back when the run ends, whichever way: after the
// child's end, or after the kill on the way out of an error.
class TerminalLease {
 public:
  TerminalLease() = default;
  TerminalLease(const TerminalLease&) = delete;
  TerminalLease& operator=(const TerminalLease&) = delete;
  ~TerminalLease() {
    if (lender_ != nullptr) {
      lender_->GiveBack();
    }
  }

  // True once `lender` has lent the terminal to `group`.
  bool Take(ITerminalLender* lender, ProcessHandle group) {
    if (lender_ == nullptr && lender != nullptr && lender->Lend(group)) {
      lender_ = lender;
      return true;
    }
    return false;
  }

 private:
  ITerminalLender* lender_ = nullptr;
};

// The child's three pipes, made input first. Declared in reverse so that the output pipe's
// read end is closed before the error pipe's.
struct ChildPipes {
  PipeEnds Error;
  PipeEnds Output;
  PipeEnds Input;

  ChildPipes() {
    if (!CreatePipe(Input, ChildEnd::Read)) {
      throw Exception("Unable to create input Pipe for process");
    }
    if (!CreatePipe(Output, ChildEnd::Write)) {
      throw Exception("Unable to create stdout Pipe for process");
    }
    if (!CreatePipe(Error, ChildEnd::Write)) {
      throw Exception("Unable to create stderr Pipe for process");
    }
  }
};

// Starts the child on the pipes' child ends, which are closed whether the start worked or
// not, so that each reader sees the end of its pipe once the child (and whatever it passed
// them to) is gone.
void StartChild(ChildProcess& child, ChildPipes& pipes, const RunRequest& request) {
  const UniqueHandle childInput = std::move(pipes.Input.Read);
  const UniqueHandle childOutput = std::move(pipes.Output.Write);
  const UniqueHandle childError = std::move(pipes.Error.Write);
  const std::optional<StartFailure> failure =
      child.Start(request.CommandLine, {childInput.Get(), childOutput.Get(), childError.Get()},
                  request.WorkingDirectory, request.UserName, request.Domain, request.Password,
                  {request.Environment.empty() ? nullptr : &request.Environment, request.Shell});
  if (failure) {
    throw EOSError(FormatOSErrorMessage(failure->Code, failure->Text), failure->Code);
  }
}

void StartPipeThreads(PipeThreads& threads, ChildPipes& pipes, const RunRequest& request) {
  // An empty text needs no thread: closing the end at once is all the writer would do, and a
  // thread start is a good part of the cost of a short command.
  if (request.InputText.empty()) {
    pipes.Input.Write.Reset();
  } else {
    threads.Writer.emplace(std::move(pipes.Input.Write), request.InputText);
  }
  // Where the pipes can be waited for, the first slice reads them from this thread: a short
  // child is then done with no hand-over to the readers' threads and back.
  const PipeReader::Tap outputTap{request.OnOutput, OutputStream::Output, request.KeptOutputBytes};
  const PipeReader::Tap errorTap{request.OnOutput, OutputStream::Error, request.KeptOutputBytes};
  if (PipesCanBeWaitedFor) {
    threads.Output.emplace(pipes.Output.Read.Get(), request.HookContext, PipeReader::Deferred{},
                           outputTap);
    threads.Error.emplace(pipes.Error.Read.Get(), request.HookContext, PipeReader::Deferred{},
                          errorTap);
  } else {
    threads.Output.emplace(pipes.Output.Read.Get(), request.HookContext, outputTap);
    threads.Error.emplace(pipes.Error.Read.Get(), request.HookContext, errorTap);
  }
}

// The first wait slice where the readers were made Deferred: reads both outputs as they come,
// until both have ended or the child has, or the slice is over; then starts the thread of each
// reader whose pipe is still open, and waits for the child for the rest of the slice. The
// child is looked at every ChildLookStep meanwhile, so that a descendant holding the pipes
// open costs little of the slice; a short child's pipes end with it and need no look.
WaitResult ServeFirstSlice(ChildProcess& child, PipeThreads& threads) {
  const auto sliceEnd = Clock::now() + std::chrono::milliseconds(PollInterval);
  std::array<PipeReader*, 2> readers = {&*threads.Output, &*threads.Error};
  std::array<bool, 2> open = {true, true};
  bool ended = false;
  while ((open[0] || open[1]) && !ended) {
    const auto now = Clock::now();
    if (now >= sliceEnd) {
      break;
    }
    std::array<NativeHandle, 2> waited{};
    std::array<PipeReader*, 2> waitedReaders{};
    std::array<bool, 2> ready{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (open[i]) {
        waited[count] = readers[i]->PipeHandle();
        waitedReaders[count++] = readers[i];
      }
    }
    const auto wait = std::min<Clock::duration>(ChildLookStep, sliceEnd - now);
    if (!WaitForPipes(
            std::span(waited.data(), count), std::span(ready.data(), count),
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()))) {
      break;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (ready[i] && !waitedReaders[i]->ReadReady()) {
        open[waitedReaders[i] == readers[0] ? 0 : 1] = false;
      }
    }
    ended = child.Wait(0) == WaitResult::Ended;
  }
  for (std::size_t i = 0; i < readers.size(); ++i) {
    if (open[i]) {
      readers[i]->Start();
    }
  }
  if (ended) {
    return WaitResult::Ended;
  }
  // Rounded up, so that the slice never ends before its time.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(sliceEnd - Clock::now()).count();
  return child.Wait(static_cast<int>(std::max<std::int64_t>(left, 0)));
}

// Waits for the child in slices, calling the callbacks after each, until it has ended, the
// wait has failed or the time is up. The first slice is whole whatever the time-out; each
// later one ends when the time is up at the latest, so that the time-out is seen then and not
// up to a slice later. Returns how the last wait went; throws on a cancel and on a time-out.
WaitResult WaitForChild(ChildProcess& child, PipeThreads& threads, const RunRequest& request,
                        TerminalLease& terminal) {
  const auto start = Clock::now();
  int slice = PollInterval;
  for (bool first = true;; first = false) {
    const WaitResult wait =
        first && PipesCanBeWaitedFor ? ServeFirstSlice(child, threads) : child.Wait(slice);
    if (request.OnPoll) {
      CallBack([&] { request.OnPoll(*threads.Output); });
    }
    if (request.OnCancelQuery &&
        CallBack([&] { return request.OnCancelQuery(child.Handle(), request.HookContext); })) {
      throw Exception("Canceled by user: " + request.CommandLine);
    }
    if (wait != WaitResult::TimedOut) {
      return wait;
    }
    // Stopped by the terminal it asked for, the child would wait for the time-out: it gets the
    // terminal, as a shell's foreground job does, or fails now. Looked at only once a slice has
    // passed, so a short command pays nothing for it.
    if (child.StoppedByTerminal()) {
      if (!terminal.Take(request.Terminal, child.Handle())) {
        throw Exception("Stopped waiting for the terminal, which no task can have in this run: " +
                        request.CommandLine);
      }
      child.Continue();
    }
    // Whole milliseconds rounded down, so the time is never up early, and compared as counts,
    // which no time-out overflows.
    const auto now = Clock::now();
    const std::int64_t elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    if (elapsed >= request.Timeout) {
      throw Exception(request.TimeoutMessage.empty() ? "Timeout running " + request.CommandLine
                                                     : request.TimeoutMessage);
    }
    slice = request.Timeout - elapsed > PollInterval
                ? PollInterval
                : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                       start + std::chrono::milliseconds(request.Timeout) - now)
                                       .count());
  }
}

// RunCommand but for turning its own failures into the system's errors.
std::string RunChild(const RunRequest& request) {
  ChildPipes pipes;
  ChildProcess child;
  StartChild(child, pipes, request);

  TerminalLease terminal;
  PipeThreads threads;
  try {
    StartPipeThreads(threads, pipes, request);
    const WaitResult lastWait = WaitForChild(child, threads, request, terminal);
    // A failed wait says nothing about the child, so only a seen end bounds the readers:
    // whatever still holds the pipes (a descendant of the child) gets PipeDrainLimit.
    if (lastWait == WaitResult::Ended) {
      threads.StopAt(PipeDeadline::Clock::now() + std::chrono::milliseconds(PipeDrainLimit));
    }
    std::string result = Collect(*threads.Output, "standard output", request.CommandLine);
    const std::string errorText = Collect(*threads.Error, "standard error", request.CommandLine);
    const std::optional<ExitStatus> status = child.ReadExitStatus();
    if (status && status->Code != 0) {
      throw ExitCodeError(*status, errorText, result);
    }
    return result;
  } catch (...) {
    // The output is thrown away, so the pipe threads stop at once.
    threads.StopAt(PipeDeadline::Clock::now());
    // Ends the child and its descendants; a no-op once its end has been read.
    child.Kill();
    throw;
  }
}

std::string RunRequested(const RunRequest& request) {
  // Every failure of the run itself becomes an Exception, so that the caller can count the
  // task as failed and go on; a callback's error is the caller's own and passes unchanged.
  try {
    return RunChild(request);
  } catch (const CallbackError& error) {
    std::rethrow_exception(error.Error);
  } catch (const Exception&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw Exception("Out of memory running " + request.CommandLine);
  } catch (const std::system_error& error) {
    throw OSErrorOf(error, "");
  } catch (const std::exception& error) {
    throw Exception("Unable to run " + request.CommandLine + ": " + error.what());
  }
}

}  // namespace

std::string RunCommand(const CommandRequest& request) {
  return RunRequested({request.CommandLine, request.InputText, request.Timeout, request.UserName,
                       request.Domain, request.Password, request.OnPoll, request.WorkingDirectory,
                       request.OnCancelQuery, request.HookContext, request.Terminal,
                       &request.OnOutput, request.Environment, request.Shell,
                       request.TimeoutMessage, request.KeptOutputBytes});
}

std::string RunCommand(const std::string& CommandLine, const std::string& InputText,
                       std::int64_t Timeout, const std::string& UserName, const std::string& Domain,
                       const std::string& Password, const PollCallback& OnPoll,
                       const std::string& WorkingDirectory,
                       const CancelQueryCallback& OnCancelQuery, void* HookContext) {
  return RunRequested({CommandLine,
                       InputText,
                       Timeout,
                       UserName,
                       Domain,
                       Password,
                       OnPoll,
                       WorkingDirectory,
                       OnCancelQuery,
                       HookContext,
                       nullptr,
                       nullptr,
                       {},
                       false,
                       {},
                       std::numeric_limits<std::size_t>::max()});
}

}  // namespace velmora
