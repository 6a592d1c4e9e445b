#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "exec/os_error.h"
#include "exec/pipe_io.h"

namespace velmora {
namespace {

int Fd(NativeHandle handle) {
  return static_cast<int>(handle);
}

// Waits for events on the pipe and, until it has fired, on the wake-up. Returns the poll
// result for the pipe alone: > 0 ready, 0 idle for PipeIdleLimit after the wake-up, < 0 error.
int WaitForPipe(int pipe, short events, int wakeup, bool& woken) {
  for (;;) {
    pollfd fds[2] = {{pipe, events, 0}, {wakeup, POLLIN, 0}};
    const int result = poll(fds, woken ? 1U : 2U, woken ? PipeIdleLimit : -1);
    if (result < 0) {
      if (errno == EINTR) {
        continue;
      }
      return -1;
    }
    if (result == 0) {
      return 0;
    }
    if (fds[0].revents != 0) {
      return 1;
    }
    woken = true;
  }
}

}  // namespace

bool CreatePipe(PipeEnds& ends) noexcept {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return false;
  }
  ends.Read.Reset(fds[0]);
  ends.Write.Reset(fds[1]);
  return true;
}

PipeWakeup::PipeWakeup() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    ThrowOSError(static_cast<std::uint32_t>(errno));
  }
  handle_.Reset(fd);
}

void PipeWakeup::Raise() noexcept {
  // The counter is never read back, so the event stays set for every later wait.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(Fd(handle_.Get()), &one, sizeof one);
}

std::size_t ReadPipe(NativeHandle pipe, char* buffer, std::size_t size,
                     const PipeWakeup& wakeup) noexcept {
  bool woken = false;
  for (;;) {
    if (WaitForPipe(Fd(pipe), POLLIN, Fd(wakeup.Handle()), woken) <= 0) {
      return 0;
    }
    const ssize_t count = read(Fd(pipe), buffer, size);
    if (count > 0) {
      return static_cast<std::size_t>(count);
    }
    if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      return 0;
    }
  }
}

void PrepareWritingThread(NativeHandle pipe) noexcept {
  // Non-blocking writes let a full pipe be waited for together with the wake-up; the flag
  // belongs to our end only, the child's end stays blocking.
  const int flags = fcntl(Fd(pipe), F_GETFL);
  if (flags >= 0) {
    fcntl(Fd(pipe), F_SETFL, flags | O_NONBLOCK);
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

WriteOutcome WritePipe(NativeHandle pipe, const char* data, std::size_t size,
                       const PipeWakeup& wakeup) noexcept {
  bool woken = false;
  while (size > 0) {
    const ssize_t count = write(Fd(pipe), data, size);
    if (count >= 0) {
      data += count;
      size -= static_cast<std::size_t>(count);
      continue;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN) {
      if (errno == EPIPE) {
        // SIGPIPE is blocked on this thread and stays pending there; take it so that it is
        // never delivered.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        const timespec noWait{0, 0};
        sigtimedwait(&set, nullptr, &noWait);
      }
      return WriteOutcome::Broken;
    }
    const int ready = WaitForPipe(Fd(pipe), POLLOUT, Fd(wakeup.Handle()), woken);
    if (ready == 0) {
      return WriteOutcome::GaveUp;
    }
    if (ready < 0) {
      return WriteOutcome::Broken;
    }
  }
  return WriteOutcome::Written;
}

}  // namespace velmora
