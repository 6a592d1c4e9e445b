#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "exec_test_support.h"

namespace velmora::exec_test {
namespace {

std::size_t CountEntries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

// Gone, or a zombie (which only its parent can reap).
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

std::string HelperPath() {
  return VELMORA_EXEC_HELPER;
}

ShellProbe ShellProbeLine(const std::string& variable) {
  return {"printf '%s\\n' \"$" + variable + "\" && echo one two | " + QuoteArgument(HelperPath()) +
              " cat",
          "v\none two\n"};
}

std::string QuoteArgument(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string ExitCodeText(std::uint32_t /*code*/) {
  return "";
}

std::uint32_t CancelledStartCode() {
  return ECANCELED;
}

std::vector<std::string> DescendantSteps() {
  return {"grandchild", "detached", "ticker", "detachedticker"};
}

std::vector<std::string> DescendantStepsThatSurviveTheKill() {
  return {"detached", "detachedticker"};
}

std::size_t OpenHandles() {
  return CountEntries("/proc/self/fd");
}

std::size_t Threads() {
  return CountEntries("/proc/self/task");
}

bool ChildLeft() {
  errno = 0;
  return waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

struct ProcessWatch::State {
  pid_t Pid = 0;
};

ProcessWatch::ProcessWatch() : state_(std::make_unique<State>()) {}

ProcessWatch::~ProcessWatch() {
  if (state_->Pid > 0 && !Gone(state_->Pid)) {
    kill(state_->Pid, SIGKILL);
  }
}

void ProcessWatch::WatchChild(ProcessHandle process) {
  state_->Pid = static_cast<pid_t>(process);
}

bool ProcessWatch::WatchId(const std::string& printed) {
  state_->Pid = std::atoi(printed.c_str());
  return state_->Pid > 0;
}

bool ProcessWatch::Watching() const {
  return state_->Pid > 0;
}

bool ProcessWatch::EndedWithin(std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (Gone(state_->Pid)) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(name) {
  setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  unsetenv(name_.c_str());
}

}  // namespace velmora::exec_test
