// LogLevel::ERROR in a file that includes windows.h, whose wingdi.h defines ERROR, before the
// log header.
// clang-format off
#include <windows.h>
#include "product_shared/console_log_lines.h"
// clang-format on

#include <gtest/gtest.h>

#include <cstddef>

namespace velmora {
namespace {

TEST(LogLevelBesideWindowsH, WindowsHFirst) {
  EXPECT_EQ(LogLevelNames[static_cast<std::size_t>(LogLevel::ERROR)], "ERROR");
}

}  // namespace
}  // namespace velmora
