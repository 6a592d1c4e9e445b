// Shared bits of the command-execution tests: the helper's command line, its byte pattern,
// and the platform's look at processes, handles and threads (exec_test_support_*.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exec/child_process.h"

namespace velmora::exec_test {

// The helper program's path.
std::string HelperPath();

// `argument` written so that the child's parser of its command line takes it back as one
// argument unchanged: shell quoting on POSIX, CommandLineToArgvW's rules on Windows.
std::string QuoteArgument(const std::string& argument);

// The helper program with the given steps, as one command line: either written out already,
// or as arguments to be quoted.
inline std::string Helper(const std::string& steps) {
  return QuoteArgument(HelperPath()) + " " + steps;
}
inline std::string Helper(std::initializer_list<std::string> arguments) {
  std::string line = QuoteArgument(HelperPath());
  for (const std::string& argument : arguments) {
    line += ' ';
    line += QuoteArgument(argument);
  }
  return line;
}

// What the helper's "bytes N" step writes.
inline std::string Pattern(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = k % 65536;
    bytes[k] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  }
  return bytes;
}

// A line for the platform's shell that uses "&&", a pipe into the helper's cat and the
// variable `variable`, and what it prints when that variable is "v".
struct ShellProbe {
  std::string Line;
  std::string Output;
};
ShellProbe ShellProbeLine(const std::string& variable);

// The text that RunCommand puts before " : " in the error for exit code `code`.
std::string ExitCodeText(std::uint32_t code);

// The start error's code once StopRunningChildren has been called.
std::uint32_t CancelledStartCode();

// The helper's steps that leave a descendant holding standard output and error open after
// the helper has ended: all of them, and those of them that also outlive the ending of the
// child and its descendants by a time-out or cancel (ChildProcess::Kill).
std::vector<std::string> DescendantSteps();
std::vector<std::string> DescendantStepsThatSurviveTheKill();

// Handles (descriptors) and threads of this process, and whether a child of ours is left.
std::size_t OpenHandles();
std::size_t Threads();
bool ChildLeft();

// The thread count once it has come down to `expected`, or after two seconds: a joined thread
// can stay listed for a moment after the join has returned.
inline std::size_t ThreadsOnceSettled(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t count = Threads();
  while (count > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = Threads();
  }
  return count;
}

// One process to look at after the call that ran it: the child itself (watched from a
// callback while the call runs) or a grandchild whose id the helper printed. A process
// still running when the watch is destroyed is ended then.
class ProcessWatch {
 public:
  ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;
  ~ProcessWatch();

  void WatchChild(ProcessHandle process);
  // The decimal id at the start of `printed`; false when there is none.
  bool WatchId(const std::string& printed);
  bool Watching() const;
  // True once the process is gone (or only a zombie waiting for another parent), waiting up
  // to `patience` for it.
  bool EndedWithin(std::chrono::milliseconds patience) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Sets an environment variable of this process while the object lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::string& name, const std::string& value);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  std::string name_;
};

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace velmora::exec_test
