// A child for the command-execution tests and benchmarks. It runs its arguments as a list of
// steps, left to right, for example
//   velmora_exec_helper bytes 10000 stderr oops exit 3
// Steps:
//   text STR          write STR to standard output
//   bytes N           write N bytes of a fixed pattern (every byte value, zero bytes and
//                     invalid UTF-8 included) to standard output, in 64 KiB writes
//   stderr STR        write STR to standard error
//   stderrbytes N     write N pattern bytes to standard error
//   cat               copy standard input to standard output until its end
//   count             read standard input to its end, then print the byte count
//   closein           close standard input
//   sleep MS          sleep MS milliseconds
//   grandchild MS     fork a process that holds standard output and error open for MS
//                     milliseconds in our process group; print its pid and a line feed
//   detached MS       the same, but the grandchild first leaves our process group (setsid)
//   ticker MS         like grandchild, but the grandchild writes "t\n" to standard output
//                     every 50 milliseconds while it lives
//   detachedticker MS the same, out of our process group
//   env NAME          print the value of environment variable NAME
//   mark PATH         create the file PATH
//   report            print our open descriptors, blocked and ignored signal masks, whether
//                     we lead our own process group, and the working directory
//   signal N          die by signal N
//   trapterm N        from now on exit with code N on SIGTERM
//   ignoreterm        from now on ignore SIGTERM (so does a grandchild forked later)
//   exit N            exit with code N at once
// With no more steps the helper exits with 0.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::_Exit(90);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void WriteText(int fd, const std::string& text) {
  WriteAll(fd, text.data(), text.size());
}

void WritePattern(int fd, unsigned long long count) {
  std::vector<char> block(65536);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  }
  while (count > 0) {
    const std::size_t size = count < block.size() ? static_cast<std::size_t>(count) : block.size();
    WriteAll(fd, block.data(), size);
    count -= size;
  }
}

unsigned long long Number(const char* text) {
  return std::strtoull(text, nullptr, 10);
}

void Sleep(unsigned long long milliseconds) {
  timespec delay{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>((milliseconds % 1000) * 1000000)};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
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
  WriteText(STDOUT_FILENO, report.str());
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
      Sleep(TickEvery);
      WriteText(STDOUT_FILENO, "t\n");
    }
    Sleep(tick ? milliseconds % TickEvery : milliseconds);
    std::_Exit(0);
  }
  WriteText(STDOUT_FILENO, std::to_string(pid) + "\n");
}

volatile std::sig_atomic_t TermExitCode = 0;

void ExitOnTerm(int /*signal*/) {
  std::_Exit(TermExitCode);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const char* argument = i + 1 < argc ? argv[i + 1] : "0";
    if (step == "text") {
      WriteText(STDOUT_FILENO, argument);
      ++i;
    } else if (step == "bytes") {
      WritePattern(STDOUT_FILENO, Number(argument));
      ++i;
    } else if (step == "stderr") {
      WriteText(STDERR_FILENO, argument);
      ++i;
    } else if (step == "stderrbytes") {
      WritePattern(STDERR_FILENO, Number(argument));
      ++i;
    } else if (step == "cat" || step == "count") {
      char buffer[65536];
      unsigned long long total = 0;
      for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
          continue;
        }
        if (got <= 0) {
          break;
        }
        total += static_cast<unsigned long long>(got);
        if (step == "cat") {
          WriteAll(STDOUT_FILENO, buffer, static_cast<std::size_t>(got));
        }
      }
      if (step == "count") {
        WriteText(STDOUT_FILENO, std::to_string(total));
      }
    } else if (step == "closein") {
      close(STDIN_FILENO);
    } else if (step == "sleep") {
      Sleep(Number(argument));
      ++i;
    } else if (step == "grandchild" || step == "detached" || step == "ticker" ||
               step == "detachedticker") {
      Grandchild(Number(argument), step.rfind("detached", 0) == 0,
                 step.find("ticker") != std::string::npos);
      ++i;
    } else if (step == "env") {
      const char* value = std::getenv(argument);
      WriteText(STDOUT_FILENO, value != nullptr ? value : "");
      ++i;
    } else if (step == "mark") {
      std::ofstream(argument).put('x');
      ++i;
    } else if (step == "report") {
      Report();
    } else if (step == "signal") {
      const int signal = static_cast<int>(Number(argument));
      std::signal(signal, SIG_DFL);
      raise(signal);
      std::_Exit(92);
    } else if (step == "trapterm") {
      TermExitCode = static_cast<int>(Number(argument));
      std::signal(SIGTERM, ExitOnTerm);
      ++i;
    } else if (step == "ignoreterm") {
      std::signal(SIGTERM, SIG_IGN);
    } else if (step == "exit") {
      std::_Exit(static_cast<int>(Number(argument)));
    } else {
      WriteText(STDERR_FILENO, "unknown step: " + step + "\n");
      return 99;
    }
  }
  return 0;
}
