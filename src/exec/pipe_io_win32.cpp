// Anonymous pipes read and written with blocking ReadFile and WriteFile. Such pipes have no
// waitable readiness, so a deadline cannot be waited for beside the pipe: a call blocked when
// the deadline comes is broken off from the waiting thread with CancelSynchronousIo, and the
// pipe threads look at the deadline before each call.
#include <pthread.h>
#include <windows.h>

#include <algorithm>
#include <type_traits>

#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "exec/pipe_io.h"

// winpthreads exports it (the Win32 handle of a thread it started); mingw-w64 10's header does
// not declare it.
extern "C" void* pthread_gethandle(pthread_t thread);

namespace velmora {
namespace {

static_assert(std::is_same_v<std::thread::native_handle_type, pthread_t>,
              "std::thread must be a winpthreads thread (the POSIX thread model of mingw-w64)");

}  // namespace

// Nothing to tell: a blocked call is broken off instead, and every call looks at the time.
struct PipeDeadline::Notice {};

bool CreatePipe(PipeEnds& ends, ChildEnd childEnd) noexcept {
  // Inheritable, so that the child's end can be handed to a child; the program's end is made
  // non-inheritable before any child can be started with it.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inheritable, 0)) {
    return false;
  }
  ends.Read = OwnedHandle(read);
  ends.Write = OwnedHandle(write);
  const HANDLE programEnd = childEnd == ChildEnd::Read ? write : read;
  if (!SetHandleInformation(programEnd, HANDLE_FLAG_INHERIT, 0)) {
    ends.Read.Reset();
    ends.Write.Reset();
    return false;
  }
  return true;
}

// Under Wine every ReadFile of a pipe is a round trip to the server: 4096-byte reads captured
// at about half the rate of a bare 64 KiB loop (bench/exec_bench_win32.cpp).
const std::size_t PipeReadSize = LargestPipeRead;

PipeDeadline::PipeDeadline() : notice_(std::make_unique<Notice>()) {}

PipeDeadline::~PipeDeadline() = default;

// A blocked ReadFile is broken off by its waiter (BreakOffPipeCall): nothing to make.
void PipeDeadline::Watch() {}

void PipeDeadline::Set(Clock::time_point deadline) noexcept {
  Lower(deadline);
}

std::size_t ReadPipe(NativeHandle pipe, char* buffer, std::size_t size,
                     const PipeDeadline& deadline) noexcept {
  const auto most = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  for (;;) {
    if (deadline.HasCome()) {
      return 0;
    }
    DWORD count = 0;
    // The end of the pipe (every write end closed) is a failure, ERROR_BROKEN_PIPE.
    if (!ReadFile(Win32Handle(pipe), buffer, most, &count, nullptr)) {
      return 0;
    }
    // A write of no bytes on the other side is a successful read of none: not the end.
    if (count > 0) {
      return count;
    }
  }
}

// A read of an anonymous pipe cannot be waited for without reading, so the pipe threads read
// from the start.
const bool PipesCanBeWaitedFor = false;

bool WaitForPipes(std::span<const NativeHandle> /*pipes*/, std::span<bool> /*ready*/,
                  int /*milliseconds*/) noexcept {
  return false;
}

// Nothing is ever found ready here.
std::size_t ReadReadyPipe(NativeHandle /*pipe*/, char* /*buffer*/, std::size_t /*size*/) noexcept {
  return 0;
}

void PrepareWritingThread(NativeHandle /*pipe*/) noexcept {
  // A write to a pipe whose reading side is gone fails with ERROR_NO_DATA; nothing to set up.
}

WriteOutcome WritePipe(NativeHandle pipe, const char* data, std::size_t size,
                       const PipeDeadline& deadline) noexcept {
  while (size > 0) {
    // Checked before every write: a reader that keeps taking data must not keep us either.
    if (deadline.HasCome()) {
      return WriteOutcome::GaveUp;
    }
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    if (!WriteFile(Win32Handle(pipe), data, chunk, &written, nullptr)) {
      return GetLastError() == ERROR_OPERATION_ABORTED ? WriteOutcome::GaveUp
                                                       : WriteOutcome::Broken;
    }
    data += written;
    size -= written;
  }
  return WriteOutcome::Written;
}

void BreakOffPipeCall(std::thread::native_handle_type runner) noexcept {
  // Fails harmlessly when the thread is not inside a blocking call at this moment.
  if (const HANDLE handle = pthread_gethandle(runner); handle != nullptr) {
    CancelSynchronousIo(handle);
  }
}

}  // namespace velmora
