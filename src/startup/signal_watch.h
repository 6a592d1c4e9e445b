// The process's requests to stop, seen on the main thread instead of ending the process where
// they land: on POSIX the signals SIGINT (the user's interrupt: Ctrl+C in the terminal), SIGTERM
// and SIGHUP (ended from outside, or the terminal went away), on Windows the console's control
// events. Their handler only records them and makes ReadyHandle() ready; the main thread's
// loop waits on that handle and takes them.
//
// A signal that the process was started with ignored (nohup, a background job of a shell
// without job control) stays ignored. One watch at a time: the handler knows one watch.
//
// Until a loop says that it waits on ReadyHandle() (Watched), what arrives also starts a
// deadline: a start that cannot answer within StartAnswerGrace (a display that accepts the
// connection and never replies, a --check reading a pipe nobody writes) ends the process with
// 128 + the signal's number and one line, instead of holding on to a request it never sees.
#pragma once

#include <chrono>
#include <memory>
#include <string>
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

// How long a stop signal may wait for the start to answer it.
inline constexpr std::chrono::milliseconds StartAnswerGrace{5000};

// The line of a process that a stop signal ended before any loop answered it.
inline std::string UnansweredStopLine(int number) {
  return "stopped by signal " + std::to_string(number) + ", which the start could not answer";
}

class SignalWatch {
 public:
  // Installs the handlers. When the handle cannot be made the signals keep their default
  // action and ReadyHandle() is NullHandle. Raises Exception when another watch exists.
  // `startAnswerGrace`: the start's deadline (see above).
  explicit SignalWatch(std::chrono::milliseconds startAnswerGrace = StartAnswerGrace);
  // Puts the previous actions back, then closes the handle.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals wait to be taken (a descriptor on POSIX). On Windows an auto-reset
  // event, set when a signal arrives: a wait on it consumes it, and a wake may find nothing.
  NativeHandle ReadyHandle() const noexcept;
  // The signals that arrived since the last call, in their order; never blocks.
  std::vector<StopSignal> TakeArrived();
  // A loop now waits on ReadyHandle() and answers what arrives: the start's deadline is off,
  // for this signal and every later one.
  void Watched() noexcept;

 private:
  // Each platform's: the handle and whatever feeds it.
  struct PlatformState;
  // The start's deadline (POSIX: a thread of the watch's own; Windows: the handler's thread).
  void StartDeadline(std::chrono::milliseconds grace);
  std::unique_ptr<PlatformState> state_;
};

}  // namespace velmora
