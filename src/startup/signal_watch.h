// The process's requests to stop, seen on the main thread instead of ending the process where
// they land. On POSIX these are SIGINT (the user's interrupt: Ctrl+C in the terminal), SIGTERM
// and SIGHUP (ended from outside, or the terminal went away); their handler only writes the
// signal's number to a non-blocking, close-on-exec pipe, and the main thread reads it back when
// the pipe's read end becomes readable (a Windows build answers console control events the
// same way).
//
// A signal that the process was started with ignored (nohup, a background job of a shell
// without job control) stays ignored. One watch at a time: the handler knows one pipe.
#pragma once

#include <vector>

#include "base/native_handle.h"

namespace velmora {

enum class StopRequest {
  Interrupt,  // the user's own: it follows the window's close rules
  Terminate,  // from outside: the program ends, stopping the command that runs
};

struct StopSignal {
  StopRequest request;
  int number;  // the signal's number, for the exit status 128 + number
};

class SignalWatch {
 public:
  // Installs the handlers. When no pipe can be made the signals keep their default action
  // and ReadyHandle() is NullHandle. Raises Exception when another watch exists.
  SignalWatch();
  // Puts the previous actions back, then closes the pipe.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals wait to be taken (a descriptor on POSIX). On Windows an auto-reset
  // event, set when a signal arrives: a wait on it consumes it, and a wake may find nothing.
  NativeHandle ReadyHandle() const noexcept { return readEnd_.Get(); }
  // The signals that arrived since the last call, in their order; never blocks.
  std::vector<StopSignal> TakeArrived();

 private:
  UniqueHandle readEnd_;
  UniqueHandle writeEnd_;
};

}  // namespace velmora
