// The console width and the progress line on a real terminal (a pseudo-terminal).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>

#include "product_shared/progress_notifications.h"
#include "streams/console.h"
#include "support/posix_output.h"

namespace velmora {
namespace {

using test::ScopedFd;
using test::ScopedStdoutRedirect;

// Reads what is waiting on the pseudo-terminal's master side.
std::string Drain(int master) {
  std::string text;
  char buffer[512];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN) != 0) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST(ConsoleWidthTest, FollowsTheTerminalOnStandardOutput) {
  ScopedFd master;
  ScopedFd slave;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 120;
  ASSERT_EQ(openpty(master.Out(), slave.Out(), nullptr, nullptr, &size), 0);
  {
    const ScopedStdoutRedirect redirect(slave.Get());
    EXPECT_EQ(ConsoleWidth(), 120);
    ConsoleProgressNotifications factory;
    const auto n = factory.NewNotification("Wide", "m", 2);
    n->Progress(1, -1);
    EXPECT_EQ(Drain(master.Get()), std::string(118, ' ') + "\rWide: progress 1 of 2\r");

    size.ws_col = 9;
    ASSERT_EQ(ioctl(slave.Get(), TIOCSWINSZ, &size), 0);
    EXPECT_EQ(ConsoleWidth(), 80);
    const auto narrow = factory.NewNotification("Narrow", "m", 2);
    EXPECT_EQ(std::dynamic_pointer_cast<ConsoleProgressNotification>(narrow)->BlankLine(),
              std::string(78, ' '));
  }
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const ScopedFd reader(pipeEnds[0]);
  const ScopedFd writer(pipeEnds[1]);
  const ScopedStdoutRedirect redirect(writer.Get());
  EXPECT_EQ(ConsoleWidth(), 80);
}

}  // namespace
}  // namespace velmora
