#include "ui/queued_view.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The worker's changes are drawn once a display refresh, at most 30 times a second, and never
// more often than the rate: a display that does not tell counts as 60 a second.
TEST(FramePeriod, OneRefreshAtMostThirtyTimesASecond) {
  struct Case {
    double Rate;
    int Period;
  };
  for (const Case& c : {Case{60, 34}, Case{144, 34}, Case{30, 34}, Case{24, 42}, Case{59.94, 34},
                        Case{0, 34}, Case{1, 34}, Case{-5, 34}}) {
    EXPECT_EQ(FramePeriodMs(c.Rate), c.Period) << "at " << c.Rate << " a second";
  }
}

}  // namespace
}  // namespace velmora
