#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/os_error.h"
#include "console/console_loop.h"

namespace velmora {

ConsoleLoop::ConsoleLoop() {
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    ThrowOSError(static_cast<std::uint32_t>(errno));
  }
  wake_.Reset(wake);
}

void ConsoleLoop::Wake() {
  const std::uint64_t one = 1;
  // The counter cannot reach its limit: the loop's read empties it.
  while (write(static_cast<int>(wake_.Get()), &one, sizeof one) < 0) {
    if (errno != EINTR) {
      ThrowOSError(static_cast<std::uint32_t>(errno));
    }
  }
}

void ConsoleLoop::Run() {
  while (!quit_) {
    pollfd fds[2] = {{static_cast<int>(wake_.Get()), POLLIN, 0},
                     {static_cast<int>(watched_), POLLIN, 0}};
    if (poll(fds, 2, ticker_.TimeOut().value_or(-1)) < 0) {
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
    ticker_.RunDue();
  }
}

}  // namespace velmora
