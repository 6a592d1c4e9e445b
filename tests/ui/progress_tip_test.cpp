#include "ui/progress_tip.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velmora {
namespace {

TEST(ProgressTipText, TaskElapsedAndLeft) {
  using std::chrono::milliseconds;
  EXPECT_EQ(ProgressTipText(2, 5, {milliseconds(65999), milliseconds(1)}),
            "Task 2 of 5, elapsed 1:05, about 0:01 left");
  EXPECT_EQ(ProgressTipText(1, 3, {milliseconds(4000), milliseconds(0)}),
            "Task 1 of 3, elapsed 0:04, about 0:00 left");
  EXPECT_EQ(ProgressTipText(1, 3, {milliseconds(3600000), std::nullopt}),
            "Task 1 of 3, elapsed 1:00:00, time left not known yet");
}

}  // namespace
}  // namespace velmora
