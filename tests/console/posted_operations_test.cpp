#include "console/posted_operations.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// Operations posted from other threads run in their order on the running thread; one whose
// announcement fails is taken off again, and its error reaches the poster.
TEST(PostedOperations, RunInOrderAndAFailedAnnouncementTakesItsOperationOff) {
  PostedOperations posted;
  std::vector<std::string> ran;
  int announced = 0;
  std::thread poster([&] {
    posted.Post([&] { ran.push_back("first"); }, [&] { ++announced; });
    EXPECT_THROW(posted.Post([&] { ran.push_back("never"); },
                             [] { throw std::runtime_error("no message"); }),
                 std::runtime_error);
    posted.Post([&] { ran.push_back("second"); }, [&] { ++announced; });
  });
  poster.join();
  EXPECT_EQ(announced, 2);
  posted.RunAll();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  posted.RunAll();
  EXPECT_EQ(ran.size(), 2U);
}

}  // namespace
}  // namespace velmora
