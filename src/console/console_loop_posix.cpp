#include "console/console_loop_posix.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "base/os_error.h"

namespace velmora {

ConsoleLoop::ConsoleLoop() {
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    ThrowOSError(static_cast<std::uint32_t>(errno));
  }
  wake_.Reset(wake);
}

ConsoleLoop::~ConsoleLoop() = default;

void ConsoleLoop::Post(std::function<void()> operation) {
  posted_.Post(std::move(operation), [this] {
    const std::uint64_t one = 1;
    // The counter cannot reach its limit: the loop's read empties it.
    while (write(static_cast<int>(wake_.Get()), &one, sizeof one) < 0) {
      if (errno != EINTR) {
        ThrowOSError(static_cast<std::uint32_t>(errno));
      }
    }
  });
}

void ConsoleLoop::Quit() {
  Post([this] { quit_ = true; });
}

void ConsoleLoop::StartTicker(std::chrono::milliseconds period, std::function<void()> tick) {
  tick_ = std::move(tick);
  period_ = period;
  nextTick_ = Clock::now() + period;
}

void ConsoleLoop::StopTicker() {
  tick_ = nullptr;
}

void ConsoleLoop::WatchReadable(NativeHandle ready, std::function<void()> answer) {
  watched_ = ready;
  answer_ = std::move(answer);
}

int ConsoleLoop::TimeOut() const {
  if (!tick_) {
    return -1;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick_ - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void ConsoleLoop::RunDueTick() {
  if (!tick_ || Clock::now() < nextTick_) {
    return;
  }
  // From now, not from the missed time: a loop held up does not tick several times at once.
  nextTick_ = Clock::now() + period_;
  // A copy: the tick may stop or replace the ticker.
  const std::function<void()> tick = tick_;
  tick();
}

void ConsoleLoop::Run() {
  while (!quit_) {
    pollfd fds[2] = {{static_cast<int>(wake_.Get()), POLLIN, 0},
                     {static_cast<int>(watched_), POLLIN, 0}};
    if (poll(fds, 2, TimeOut()) < 0) {
      if (errno == EINTR) {
        continue;
      }
      ThrowOSError(static_cast<std::uint32_t>(errno));
    }
    if (fds[0].revents != 0) {
      std::uint64_t count = 0;
      // Empties the counter; the operations, not the count, say what to do.
      (void)!read(fds[0].fd, &count, sizeof count);
      posted_.RunAll();
      if (quit_) {
        break;
      }
    }
    if ((fds[1].revents & POLLNVAL) != 0) {
      watched_ = NullHandle;
    } else if (fds[1].revents != 0 && answer_) {
      answer_();
    }
    RunDueTick();
  }
}

}  // namespace velmora
