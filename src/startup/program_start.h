// The start of the process, shared by the program's entry and the programs that stand in for
// it in tests, free of any toolkit. In this order: the process's arguments are recorded, a
// broken pipe stops ending the process, the stop signals are watched (so that one arriving
// while the rest starts waits for the main thread), and the log set-up reads the command line.
// Held for the whole run; its end puts the signals' actions back.
#pragma once

#include <optional>

#include "startup/signal_watch.h"

namespace velmora {

class ProgramStart {
 public:
  ProgramStart(int argc, const char* const* argv);
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;

  SignalWatch& Signals() { return *signals_; }

 private:
  // Optional only to be made in the body, after the arguments.
  std::optional<SignalWatch> signals_;
};

}  // namespace velmora
