// The built program started as a child the way a shell starts a foreground command, and the
// waits around it; shared by the tests that run the whole program.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

extern char** environ;

namespace velmora::test {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ended: gone, or a zombie waiting for whoever inherited it.
inline bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
}

// Waits for `done` for up to 30 s; between the looks `meanwhile` runs, or 10 ms pass.
inline bool WaitFor(const std::function<bool()>& done,
                    const std::function<void()>& meanwhile = {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    if (meanwhile) {
      meanwhile();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

// `first`, then this process's environment without the variables named in `removed`.
inline std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> removed,
                                                   std::vector<std::string> first = {}) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view e = *entry;
    bool keep = true;
    for (const std::string_view name : removed) {
      keep = keep && !(e.starts_with(name) && e.size() > name.size() && e[name.size()] == '=');
    }
    if (keep) {
      first.emplace_back(e);
    }
  }
  return first;
}

// The texts as a null-terminated array of pointers into them.
inline std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) {
    pointers.push_back(t.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Starts argv[0] with the default action for every signal and none blocked; posix_spawn's
// result.
inline int SpawnLikeAShell(pid_t& pid, std::vector<std::string> argv,
                           std::vector<std::string> environment,
                           const posix_spawn_file_actions_t& actions) {
  std::vector<char*> argPointers = PointersTo(argv);
  std::vector<char*> envPointers = PointersTo(environment);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, argPointers.data(),
                                  envPointers.data());
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

// The exit status of `pid`, or -1 when it did not end by itself within the wait (it is
// killed then) or died of a signal; `pid` becomes -1.
inline int WaitForExit(pid_t& pid, const std::function<void()>& meanwhile = {}) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, meanwhile);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh temporary folder for one test. When it goes, the process group whose leader wrote
// its id to FOLDER/pid (a command that a program left running) is killed, and the folder is
// removed.
class ProgramScratch {
 public:
  explicit ProgramScratch(std::string_view stem) : folder_(stem) {}
  ~ProgramScratch() {
    if (const std::string pid = ReadFile(folder_.Path() / "pid"); !pid.empty()) {
      kill(-std::stoi(pid), SIGKILL);
    }
  }
  ProgramScratch(const ProgramScratch&) = delete;
  ProgramScratch& operator=(const ProgramScratch&) = delete;

  const std::filesystem::path& Path() const { return folder_.Path(); }
  // `text` with every "DIR" replaced by the folder's path.
  std::string Expand(std::string text) const {
    const std::string folder = folder_.Path().string();
    for (auto at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at)) {
      text.replace(at, 3, folder);
      at += folder.size();
    }
    return text;
  }

 private:
  ScratchFolder folder_;
};

}  // namespace velmora::test
