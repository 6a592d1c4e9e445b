// The task document's cases that need a POSIX system: a device that never ends, and the
// demonstration command run by the system's shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/demo_command.h"
#include "document/task_document.h"

namespace velmora {
namespace {

TEST(TaskDocumentLoad, ADeviceThatNeverEndsIsRefusedAtTheLimit) {
  TaskDocument doc;
  std::string reason;
  EXPECT_FALSE(doc.LoadFromFile("/dev/zero", &reason, std::size_t{1} << 20U));
  EXPECT_EQ(reason, "The task document \"/dev/zero\" is larger than 1 MiB");
}

TEST(TaskDocumentBuild, DemoCommandSucceedsOnThisSystem) {
  const std::string quiet = std::string(DemoCommandLine()) + " >/dev/null";
  EXPECT_EQ(std::system(quiet.c_str()), 0);
}

}  // namespace
}  // namespace velmora
