#include "base/os_error.h"
#include "worker_commands.h"

namespace velmora::task_walker_test {

RealCommands RealCommandsOfThisSystem() {
  return {"cmd.exe /C echo one& echo two",
          "one\r\ntwo\r\n",
          "cmd.exe /C exit 3",
          "velmora-no-such-program",
          "(OS Code 2):\r\n" + SystemErrorText(2),
          "cmd.exe /C echo last",
          "last\r\n"};
}

}  // namespace velmora::task_walker_test
