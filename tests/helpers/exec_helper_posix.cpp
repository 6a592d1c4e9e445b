// The helper's POSIX part. Further steps:
//   detached MS       like grandchild, but the grandchild first leaves our process group
//                     (setsid)
//   detachedticker MS like ticker, out of our process group
//   closeoutputs      close standard output and standard error (a later write exits with 90)
//   report            print our open descriptors, blocked and ignored signal masks, whether
//                     we lead our own process group, and the working directory
//   signal N          die by signal N
//   trapterm N        from now on exit with code N on SIGTERM
//   ignoreterm        from now on ignore SIGTERM (so does a grandchild forked later)
// A grandchild is forked: it shares our process group unless detached.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "exec_helper.h"

namespace velmora::exec_helper {
namespace {

int Descriptor(Stream stream) {
  return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

std::string StatusLine(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) {
      return line;
    }
  }
  return std::string(key) + " ?";
}

void Report() {
  DIR* dir = opendir("/proc/self/fd");
  const int own = dir != nullptr ? dirfd(dir) : -1;
  std::vector<int> list;
  while (dir != nullptr) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      break;
    }
    if (entry->d_name[0] == '.') {
      continue;
    }
    const int fd = std::atoi(entry->d_name);
    if (fd != own) {
      list.push_back(fd);
    }
  }
  if (dir != nullptr) {
    closedir(dir);
  }
  std::sort(list.begin(), list.end());
  char cwd[PATH_MAX] = {};
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  std::ostringstream report;
  report << "fds:";
  for (const int fd : list) {
    report << ' ' << fd;
  }
  report << '\n'
         << StatusLine("SigBlk:") << '\n'
         << StatusLine("SigIgn:") << '\n'
         << "pgid-is-pid: " << (getpgrp() == getpid() ? "yes" : "no") << '\n'
         << "cwd: " << (haveCwd ? cwd : "?") << '\n';
  const std::string text = report.str();
  WriteAll(Stream::Output, text.data(), text.size());
}

void Grandchild(unsigned long long milliseconds, bool detach, bool tick) {
  const pid_t pid = fork();
  if (pid < 0) {
    std::_Exit(91);
  }
  if (pid == 0) {
    if (detach) {
      setsid();
    }
    constexpr unsigned long long TickEvery = 50;
    for (unsigned long long lived = 0; tick && lived + TickEvery <= milliseconds;
         lived += TickEvery) {
      SleepMilliseconds(TickEvery);
      WriteAll(Stream::Output, "t\n", 2);
    }
    SleepMilliseconds(tick ? milliseconds % TickEvery : milliseconds);
    std::_Exit(0);
  }
  const std::string line = std::to_string(pid) + "\n";
  WriteAll(Stream::Output, line.data(), line.size());
}

volatile std::sig_atomic_t TermExitCode = 0;

void ExitOnTerm(int /*signal*/) {
  std::_Exit(TermExitCode);
}

}  // namespace

void WriteAll(Stream stream, const char* data, std::size_t size) {
  do {
    const ssize_t written = write(Descriptor(stream), data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::_Exit(90);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  } while (size > 0);
}

std::size_t ReadInput(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

void CloseInput() {
  close(STDIN_FILENO);
}

void SleepMilliseconds(unsigned long long milliseconds) {
  timespec delay{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>((milliseconds % 1000) * 1000000)};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

std::string Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool PlatformStep(const std::vector<std::string>& args, std::size_t& i) {
  const std::string& step = args[i];
  const std::string argument = i + 1 < args.size() ? args[i + 1] : "0";
  const auto number = [&argument] { return std::strtoull(argument.c_str(), nullptr, 10); };
  if (step == "grandchild" || step == "detached" || step == "ticker" || step == "detachedticker") {
    Grandchild(number(), step.rfind("detached", 0) == 0, step.find("ticker") != std::string::npos);
    ++i;
  } else if (step == "closeoutputs") {
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
  } else if (step == "report") {
    Report();
  } else if (step == "signal") {
    const int signal = static_cast<int>(number());
    std::signal(signal, SIG_DFL);
    raise(signal);
    std::_Exit(92);
  } else if (step == "trapterm") {
    TermExitCode = static_cast<int>(number());
    std::signal(SIGTERM, ExitOnTerm);
    ++i;
  } else if (step == "ignoreterm") {
    std::signal(SIGTERM, SIG_IGN);
  } else {
    return false;
  }
  return true;
}

}  // namespace velmora::exec_helper
