// The task document's cases on Windows: the demonstration command run by cmd.exe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/demo_command.h"

namespace velmora {
namespace {

TEST(TaskDocumentBuild, DemoCommandSucceedsOnThisSystem) {
  const std::string quiet = std::string(DemoCommandLine()) + " >NUL";
  EXPECT_EQ(std::system(quiet.c_str()), 0);
}

}  // namespace
}  // namespace velmora
