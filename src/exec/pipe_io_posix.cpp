#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>

#include "base/os_error.h"
#include "exec/pipe_io.h"

namespace velmora {
namespace {

int Fd(NativeHandle handle) {
  return static_cast<int>(handle);
}

}  // namespace

// An eventfd that becomes readable at the first Set after Watch and stays so: a poll that waits
// for the pipe also waits for it, and returns when a deadline is set. Without Watch it is
// NullHandle, which poll passes over.
struct PipeDeadline::Notice {
  UniqueHandle Event;
};

namespace {

// Waits for events on the pipe, and for the deadline. Returns > 0 ready, 0 the deadline has
// come, < 0 error.
int WaitForPipe(int pipe, short events, const PipeDeadline& deadline) {
  for (;;) {
    const auto until = deadline.Get();
    int timeout = -1;
    if (until) {
      const auto now = PipeDeadline::Clock::now();
      if (now >= *until) {
        return 0;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
      timeout = static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
    }
    // Once set, the deadline's own descriptor stays ready: only the pipe is watched then.
    pollfd fds[2] = {{pipe, events, 0}, {Fd(deadline.GetNotice().Event.Get()), POLLIN, 0}};
    const int result = poll(fds, until ? 1U : 2U, timeout);
    if (result < 0 && errno != EINTR) {
      return -1;
    }
    if (result > 0 && fds[0].revents != 0) {
      return 1;
    }
  }
}

}  // namespace

bool CreatePipe(PipeEnds& ends, ChildEnd /*childEnd*/) noexcept {
  // Both ends close on exec: a child gets its streams by dup2, nothing else.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return false;
  }
  ends.Read.Reset(fds[0]);
  ends.Write.Reset(fds[1]);
  return true;
}

const std::size_t PipeReadSize = 4096;

PipeDeadline::PipeDeadline() : notice_(std::make_unique<Notice>()) {}

PipeDeadline::~PipeDeadline() = default;

void PipeDeadline::Watch() {
  if (notice_->Event.Valid()) {
    return;
  }
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    ThrowOSError(static_cast<std::uint32_t>(errno));
  }
  notice_->Event.Reset(fd);
  // A Set before the watch has only been recorded: the descriptor must be ready as well.
  if (const auto until = Get()) {
    Set(*until);
  }
}

void PipeDeadline::Set(Clock::time_point deadline) noexcept {
  Lower(deadline);
  if (!notice_->Event.Valid()) {
    return;
  }
  // The counter is never read back, so the descriptor stays ready for every later wait.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(Fd(notice_->Event.Get()), &one, sizeof one);
}

std::size_t ReadPipe(NativeHandle pipe, char* buffer, std::size_t size,
                     const PipeDeadline& deadline) noexcept {
  for (;;) {
    if (WaitForPipe(Fd(pipe), POLLIN, deadline) <= 0) {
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

const bool PipesCanBeWaitedFor = true;

bool WaitForPipes(std::span<const NativeHandle> pipes, std::span<bool> ready,
                  int milliseconds) noexcept {
  constexpr std::size_t Most = 4;
  std::array<pollfd, Most> fds{};
  const std::size_t count = std::min(pipes.size(), Most);
  for (std::size_t i = 0; i < count; ++i) {
    fds[i] = {Fd(pipes[i]), POLLIN, 0};
  }
  // Not restarted with the whole time after EINTR: signals more often than `milliseconds`
  // would keep it from ever timing out.
  const int result = poll(fds.data(), count, milliseconds);
  for (std::size_t i = 0; i < count; ++i) {
    ready[i] = result > 0 && fds[i].revents != 0;
  }
  return result >= 0 || errno == EINTR;
}

std::size_t ReadReadyPipe(NativeHandle pipe, char* buffer, std::size_t size) noexcept {
  for (;;) {
    const ssize_t count = read(Fd(pipe), buffer, size);
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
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
                       const PipeDeadline& deadline) noexcept {
  while (size > 0) {
    // Checked before every write: a reader that keeps taking data must not keep us either.
    if (deadline.HasCome()) {
      return WriteOutcome::GaveUp;
    }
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
    const int ready = WaitForPipe(Fd(pipe), POLLOUT, deadline);
    if (ready == 0) {
      return WriteOutcome::GaveUp;
    }
    if (ready < 0) {
      return WriteOutcome::Broken;
    }
  }
  return WriteOutcome::Written;
}

void BreakOffPipeCall(std::thread::native_handle_type /*runner*/) noexcept {
  // The body's own poll watches the deadline.
}

}  // namespace velmora
