#include "base/edit_distance.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(EditDistance, EditsWithANeighboursSwapCountingOnce) {
  struct Case {
    std::string A;
    std::string B;
    std::size_t Distance;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "json", 4},
      {"console", "console", 0},
      {"consol", "console", 1},
      {"cnosole", "console", 1},  // a swap
      {"hepl", "help", 1},
      {"Help", "help", 1},  // bytes compare exactly
      {"ca", "abc", 3},     // the restricted swap: no edit inside a swapped pair
      {"kitten", "sitting", 3},
      {std::string(100000, 'x') + "json", "json", 100000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.A, c.B), c.Distance) << c.A.substr(0, 20) << " / " << c.B;
    EXPECT_EQ(EditDistance(c.B, c.A), c.Distance) << c.B << " / " << c.A.substr(0, 20);
  }
}

}  // namespace
}  // namespace velmora
