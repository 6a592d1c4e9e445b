// A terminal that a command may borrow as its foreground while it runs, as a shell gives its
// foreground job the terminal. A child runs in a process group of its own, so reading the
// terminal (or writing to it under `stty tostop`) stops it with SIGTTIN or SIGTTOU; RunCommand
// then asks the request's lender for the terminal, continues the child once it has it, and
// gives it back when the child has ended, whichever way. Without a lender, or when it refuses,
// such a stop fails the run at once. POSIX only: Windows has no such stop.
#pragma once

#include "exec/child_process.h"

namespace velmora {

class ITerminalLender {
 public:
  virtual ~ITerminalLender() = default;
  // Makes `group` (a child's process group) the terminal's foreground group; false when the
  // terminal cannot be lent, and then nothing has changed. Called from the thread that runs
  // the command.
  virtual bool Lend(ProcessHandle group) = 0;
  // The terminal back to the program, with the modes it had at Lend. Once after each Lend that
  // returned true, on the same thread.
  virtual void GiveBack() noexcept = 0;
};

}  // namespace velmora
