// The process's requests to stop, seen on the main thread instead of ending the process where
// they land: on POSIX the signals SIGINT (the user's interrupt: Ctrl+C in the terminal), SIGTERM
// and SIGHUP (ended from outside, or the terminal went away), on Windows the console's control
// events. Their handler only records them and makes ReadyHandle() ready; the main thread's
// loop waits on that handle and takes them.
//
// A signal that the process was started with ignored (nohup, a background job of a shell
// without job control) stays ignored. One watch at a time: the handler knows one watch.
#pragma once

#include <memory>
#include <vector>

#include "base/native_handle.h"

namespace velmora {

enum class StopRequest {
  Interrupt,  // the user's own: it follows the window's close rules
  Terminate,  // from outside: the program ends, stopping the command that runs
};

struct StopSignal {
  StopRequest Request;
  int Number;  // the signal's number, for the exit status 128 + number
};

class SignalWatch {
 public:
  // Installs the handlers. When the handle cannot be made the signals keep their default
  // action and ReadyHandle() is NullHandle. Raises Exception when another watch exists.
  SignalWatch();
  // Puts the previous actions back, then closes the handle.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals wait to be taken (a descriptor on POSIX). On Windows an auto-reset
  // event, set when a signal arrives: a wait on it consumes it, and a wake may find nothing.
  NativeHandle ReadyHandle() const noexcept;
  // The signals that arrived since the last call, in their order; never blocks.
  std::vector<StopSignal> TakeArrived();

 private:
  // Each platform's: the handle and whatever feeds it.
  struct PlatformState;
  std::unique_ptr<PlatformState> state_;
};

}  // namespace velmora
