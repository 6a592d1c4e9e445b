// Shared bits of the command-execution tests: the helper's command line, its byte pattern,
// and a look at the process's own descriptors and threads.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace velmora::exec_test {

// The helper program with the given steps, as one command line.
inline std::string Helper(const std::string& steps) {
  return std::string("'") + VELMORA_EXEC_HELPER + "' " + steps;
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

inline std::size_t CountEntries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

inline std::size_t OpenDescriptors() {
  return CountEntries("/proc/self/fd");
}
inline std::size_t Threads() {
  return CountEntries("/proc/self/task");
}
// The thread count once it has come down to `expected`, or after two seconds: a joined thread
// can stay listed in /proc/self/task for a moment after the join has returned.
inline std::size_t ThreadsOnceSettled(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t count = Threads();
  while (count > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = Threads();
  }
  return count;
}

// True when pid is gone or only a zombie waiting for a parent that is not us.
inline bool ProcessEnded(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
      return true;
    }
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Kills a process that a test left running on purpose.
class ProcessReaper {
 public:
  ProcessReaper() = default;
  ProcessReaper(const ProcessReaper&) = delete;
  ProcessReaper& operator=(const ProcessReaper&) = delete;
  ~ProcessReaper() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
    }
  }
  void Watch(pid_t pid) { pid_ = pid; }

 private:
  pid_t pid_ = 0;
};

}  // namespace velmora::exec_test
