// RunCommand against the bare operations it is built from, side by side in one run:
//   - per-call overhead: RunCommand of /bin/true against posix_spawn + waitpid of it, and
//     against posix_spawn with three pipes, both outputs read and waitpid (target 1.08x);
//   - capture: a child writing 1 GiB to standard output, read by RunCommand against a bare
//     read loop on the same kind of pipe (64 KiB and 4096-byte reads);
//   - peak resident size of each capture, measured in a fresh process per case (this program
//     started again with --exec-rss-case=NAME);
//   - 10,000 calls over every path, checking that no descriptor or thread is left behind.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "exec/run_command.h"

extern char** environ;

namespace velmora {
namespace {

constexpr std::size_t CaptureSize = std::size_t{1} << 30;
constexpr std::int64_t Hour = 3600000;

std::string HelperCommand(const std::string& steps) {
  return std::string("'") + VELMORA_EXEC_HELPER + "' " + steps;
}

std::string RunPlain(const std::string& commandLine, const std::string& input = "",
                     std::int64_t timeout = Hour, const CancelQueryCallback& onCancel = {}) {
  return RunCommand(commandLine, input, timeout, "", "", "", {}, "", onCancel, nullptr);
}

pid_t Spawn(const char* path, char* const* argv, int stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  }
  pid_t pid = 0;
  const int error = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error(std::strerror(error));
  }
  return pid;
}

void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The bare capture: spawn the helper with its output on a pipe and append every read.
std::string BareCapture(std::size_t chunk) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const std::string size = std::to_string(CaptureSize);
  char helper[] = VELMORA_EXEC_HELPER;
  char step[] = "bytes";
  std::string sizeArgument = size;
  char* argv[] = {helper, step, sizeArgument.data(), nullptr};
  const pid_t pid = Spawn(helper, argv, fds[1]);
  close(fds[1]);
  std::string text;
  std::string buffer(chunk, '\0');
  for (;;) {
    const ssize_t n = read(fds[0], buffer.data(), chunk);
    if (n <= 0) {
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fds[0]);
  Reap(pid);
  return text;
}

std::string RunCommandCapture() {
  return RunPlain(HelperCommand("bytes " + std::to_string(CaptureSize)));
}

void BM_RunCommandTrue(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunPlain("/bin/true"));
  }
}
BENCHMARK(BM_RunCommandTrue)->Unit(benchmark::kMicrosecond);

void BM_BareSpawnTrue(benchmark::State& state) {
  char path[] = "/bin/true";
  char* argv[] = {path, nullptr};
  for (auto _ : state) {
    Reap(Spawn(path, argv, -1));
  }
}
BENCHMARK(BM_BareSpawnTrue)->Unit(benchmark::kMicrosecond);

// What RunCommand does at the least for one command: three pipes as the child's streams, both
// outputs read to their end, the child waited for.
void BM_BareSpawnPipesTrue(benchmark::State& state) {
  char path[] = "/bin/true";
  char* argv[] = {path, nullptr};
  for (auto _ : state) {
    int streams[3][2];
    for (auto& ends : streams) {
      if (pipe2(ends, O_CLOEXEC) != 0) {
        state.SkipWithError("pipe2");
        return;
      }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target = 0; target < 3; ++target) {
      posix_spawn_file_actions_adddup2(&actions, streams[target][target == 0 ? 0 : 1], target);
    }
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(streams[0][0]);
    close(streams[0][1]);
    close(streams[1][1]);
    close(streams[2][1]);
    char buffer[4096];
    for (const int fd : {streams[1][0], streams[2][0]}) {
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    }
    if (error != 0) {
      state.SkipWithError(std::strerror(error));
      return;
    }
    Reap(pid);
  }
}
BENCHMARK(BM_BareSpawnPipesTrue)->Unit(benchmark::kMicrosecond);

void BM_CaptureRunCommand(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = RunCommandCapture();
    if (text.size() != CaptureSize) {
      state.SkipWithError("short capture");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CaptureSize));
}
BENCHMARK(BM_CaptureRunCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CaptureBareRead(benchmark::State& state) {
  const auto chunk = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const std::string text = BareCapture(chunk);
    if (text.size() != CaptureSize) {
      state.SkipWithError("short capture");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CaptureSize));
}
BENCHMARK(BM_CaptureBareRead)
    ->Arg(65536)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Peak resident size of one capture, in a process of its own: 0 RunCommand, 1 bare read.
void BM_CapturePeakRss(benchmark::State& state) {
  const char* mode = state.range(0) == 0 ? "runcommand" : "bare";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  double peakKiB = 0;
  for (auto _ : state) {
    const std::string report = RunPlain("'" + self + "' --exec-rss-case=" + std::string(mode));
    peakKiB = std::stod(report);
  }
  const double outputMiB = static_cast<double>(CaptureSize) / (1 << 20);
  state.counters["peak_MiB"] = peakKiB / 1024;
  state.counters["limit_MiB"] = 1.25 * outputMiB + 64;
  state.counters["peak_per_output"] = peakKiB / 1024 / outputMiB;
}
BENCHMARK(BM_CapturePeakRss)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

std::size_t CountEntries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

template <typename Call>
void ExpectFailure(Call call) {
  try {
    call();
  } catch (const std::exception&) {
    return;
  }
  throw std::runtime_error("a failing call succeeded");
}

// 10,000 calls across the paths; every 200th round adds cancel, time-out and callback error.
void BM_TenThousandCallsLeaveNothing(benchmark::State& state) {
  for (auto _ : state) {
    // Runtimes start their helper threads on the first call, the pipe threads' pool one for
    // each of the three pipes (the writer is still busy with a large input when the first
    // slice is over and the readers start).
    RunPlain(HelperCommand("sleep 300 count"), std::string(1 << 20, 'x'));
    const std::size_t descriptors = CountEntries("/proc/self/fd");
    const std::size_t threads = CountEntries("/proc/self/task");
    int calls = 0;
    for (int round = 0; calls < 10000; ++round) {
      RunPlain("/bin/true");
      RunPlain(HelperCommand("count"), "input");
      ExpectFailure([] { RunPlain(HelperCommand("stderr e exit 3")); });
      ExpectFailure([] { RunPlain("velmora-no-such-program"); });
      ExpectFailure([] { RunPlain("'unclosed"); });
      calls += 5;
      if (round % 200 == 0) {
        ExpectFailure([] {
          RunPlain(HelperCommand("sleep 5000"), "", Hour,
                   [](ProcessHandle, void*) { return true; });
        });
        ExpectFailure([] { RunPlain(HelperCommand("sleep 5000"), "", 0); });
        ExpectFailure([] {
          RunCommand(
              HelperCommand("sleep 5000"), "", Hour, "", "", "",
              [](PipeReader&) { throw std::runtime_error("poll"); }, "", {}, nullptr);
        });
        calls += 3;
      }
    }
    const auto descriptorDelta =
        static_cast<double>(CountEntries("/proc/self/fd")) - static_cast<double>(descriptors);
    const auto threadDelta =
        static_cast<double>(CountEntries("/proc/self/task")) - static_cast<double>(threads);
    state.counters["calls"] = calls;
    state.counters["fd_delta"] = descriptorDelta;
    state.counters["thread_delta"] = threadDelta;
    errno = 0;
    const bool childLeft = waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
    state.counters["children_left"] = childLeft ? 1 : 0;
    if (descriptorDelta != 0 || threadDelta != 0 || childLeft) {
      state.SkipWithError("something was left behind");
    }
  }
}
BENCHMARK(BM_TenThousandCallsLeaveNothing)->Unit(benchmark::kMillisecond)->Iterations(1);

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

int RssCase(const std::string& mode) {
  const std::string text = mode == "runcommand" ? RunCommandCapture() : BareCapture(65536);
  if (text.size() != CaptureSize) {
    return 1;
  }
  std::printf("%ld\n", PeakResidentKiB());
  return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  const std::string prefix = "--exec-rss-case=";
  if (argc == 2 && std::strncmp(argv[1], prefix.c_str(), prefix.size()) == 0) {
    return velmora::RssCase(argv[1] + prefix.size());
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
