// RunCommand on Windows against the bare calls it is built from, side by side in one run (no
// Google Benchmark for mingw in Debian, so the program times itself):
//   - per call: `cmd.exe /C exit 0` through RunCommand against CreateProcessW and
//     WaitForSingleObject of the same command line, in alternating rounds;
//   - capture: the helper writing 100 MiB to standard output, read by RunCommand against a
//     bare ReadFile loop on the same kind of pipe (4096-byte and 64 KiB reads).
// Prints the figures and whether RunCommand keeps within its targets (per call at most 1.3
// times the bare start, a capture at least 0.7 times the bare loop's rate); ends with 1 when
// it does not. Run it through bench/exec_bench_windows.sh.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/native_handle_win32.h"
#include "base/wide_text.h"
#include "exec/run_command.h"
#include "helpers/module_path_win32.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t Hour = 3600000;
constexpr std::size_t CaptureSize = std::size_t{100} << 20;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string HelperPath() {
  const std::filesystem::path folder =
      std::filesystem::path(test_programs::ModulePath()).parent_path();
  const std::u8string text = (folder / VELMORA_EXEC_HELPER).lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

std::string RunPlain(const std::string& commandLine) {
  return RunCommand(commandLine, "", Hour, "", "", "", {}, "", {}, nullptr);
}

// Starts commandLine with `output` (may be null) as its standard output and error.
PROCESS_INFORMATION Start(const std::string& commandLine, HANDLE output) {
  std::wstring wide = WideFromUtf8(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                      nullptr, &startup, &info)) {
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(GetLastError()));
  }
  return info;
}

void WaitAndClose(const PROCESS_INFORMATION& info) {
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

void BareStart(const std::string& commandLine) {
  WaitAndClose(Start(commandLine, nullptr));
}

std::string BareCapture(const std::string& commandLine, std::size_t chunk) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  const UniqueHandle readEnd = OwnedHandle(read);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION info{};
  {
    const UniqueHandle writeEnd = OwnedHandle(write);
    info = Start(commandLine, write);
  }
  std::string text;
  std::vector<char> buffer(chunk);
  DWORD got = 0;
  while (ReadFile(read, buffer.data(), static_cast<DWORD>(chunk), &got, nullptr) && got > 0) {
    text.append(buffer.data(), got);
  }
  WaitAndClose(info);
  return text;
}

struct Figure {
  double Ours = 0;
  double Bare = 0;
};

// Per-call seconds of each, over `calls` calls in rounds of ten that take turns, so that a
// change of the machine's speed meets both alike.
Figure PerCall(const std::string& commandLine, int calls) {
  Figure total;
  for (int done = 0; done < calls; done += 10) {
    auto start = Clock::now();
    for (int i = 0; i < 10; ++i) {
      RunPlain(commandLine);
    }
    total.Ours += SecondsSince(start);
    start = Clock::now();
    for (int i = 0; i < 10; ++i) {
      BareStart(commandLine);
    }
    total.Bare += SecondsSince(start);
  }
  return {total.Ours / calls, total.Bare / calls};
}

// The best of `runs` captures, in bytes per second.
double CaptureRate(const std::function<std::string()>& capture, int runs) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const std::string text = capture();
    const double seconds = SecondsSince(start);
    if (text.size() != CaptureSize) {
      throw std::runtime_error("short capture: " + std::to_string(text.size()));
    }
    best = std::max(best, static_cast<double>(CaptureSize) / seconds);
  }
  return best;
}

int Run(int calls, int captureRuns) {
  const std::string exitZero = "cmd.exe /C exit 0";
  RunPlain(exitZero);  // warm-up: the first start loads what later ones find ready
  BareStart(exitZero);
  const Figure call = PerCall(exitZero, calls);
  const double callRatio = call.Ours / call.Bare;
  std::printf("per call of \"%s\", %d calls each:\n", exitZero.c_str(), calls);
  std::printf("  RunCommand                     %8.2f ms\n", call.Ours * 1000);
  std::printf("  CreateProcessW + Wait          %8.2f ms\n", call.Bare * 1000);
  std::printf("  ratio                          %8.3f  (target at most 1.300)\n", callRatio);

  const std::string capture = "\"" + HelperPath() + "\" bytes " + std::to_string(CaptureSize);
  const double ours = CaptureRate([&] { return RunPlain(capture); }, captureRuns);
  const double bare4k = CaptureRate([&] { return BareCapture(capture, 4096); }, captureRuns);
  const double bare64k = CaptureRate([&] { return BareCapture(capture, 65536); }, captureRuns);
  const double mib = 1 << 20;
  std::printf("capture of 100 MiB, best of %d:\n", captureRuns);
  std::printf("  RunCommand (64 KiB reads)      %8.1f MiB/s\n", ours / mib);
  std::printf("  bare ReadFile, 4096 bytes      %8.1f MiB/s  ratio %.3f\n", bare4k / mib,
              ours / bare4k);
  std::printf("  bare ReadFile, 64 KiB          %8.1f MiB/s  ratio %.3f\n", bare64k / mib,
              ours / bare64k);
  const double captureRatio = ours / std::max(bare4k, bare64k);
  std::printf("  ratio to the faster bare loop  %8.3f  (target at least 0.700)\n", captureRatio);
  const bool met = callRatio <= 1.3 && captureRatio >= 0.7;
  std::printf("%s\n", met ? "targets met" : "targets NOT met");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  const int captureRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  try {
    return velmora::Run(calls, captureRuns);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "exec_bench_win32: %s\n", error.what());
    return 2;
  }
}
