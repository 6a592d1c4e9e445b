#include "worker_commands.h"

namespace velmora::task_walker_test {

RealCommands RealCommandsOfThisSystem() {
  return {R"(sh -c \"printf 'one\\ntwo'\")",
          "one\ntwo",
          R"(sh -c \"exit 3\")",
          "/nonexistent/program",
          "No such file or directory",
          R"(sh -c \"echo last\")",
          "last\n"};
}

}  // namespace velmora::task_walker_test
