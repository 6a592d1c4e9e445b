// The console run's loop on POSIX: the watched descriptor.
#include <gtest/gtest.h>
#include <unistd.h>

#include "console/console_loop.h"

namespace velmora {
namespace {

// A readable descriptor calls the answer on the loop's thread; once it is closed, the loop
// stops watching it instead of waking for it again and again.
TEST(ConsoleLoopPosix, AnswersAReadableDescriptorAndLetsAClosedOneGo) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ConsoleLoop loop;
  int answers = 0;
  loop.Watch(ends[0], [&] {
    char byte = 0;
    ASSERT_EQ(read(ends[0], &byte, 1), 1);
    ++answers;
    close(ends[0]);
    // Two turns: the first finds the closed descriptor, the second the quit.
    loop.Post([&] { loop.Quit(); });
  });
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  loop.Run();
  close(ends[1]);
  EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace velmora
