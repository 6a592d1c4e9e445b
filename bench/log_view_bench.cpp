// Showing one large command output in the log area, offscreen: the longest time the event
// loop is held at once, and the peak resident memory added while it is shown (the output text
// itself included), for the sliced LogView and, as the baseline, the whole text handed to the
// editor in one call. Each run is a child process, so one cannot reuse the other's memory.
//
// VELMORA_BENCH_MB sets the output's size (default 100).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/log_view.h"

namespace {

struct Result {
  double longestStallMs = 0;
  double totalMs = 0;
  double peakIncreaseMb = 0;
};

std::size_t OutputBytes() {
  const char* mb = std::getenv("VELMORA_BENCH_MB");
  const long value = mb != nullptr ? std::strtol(mb, nullptr, 10) : 100;
  return static_cast<std::size_t>(std::max(1L, value)) * 1024 * 1024;
}

// Peak resident size in kB since the last ResetPeak.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return 0;
}

void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Lines of `lineBytes` bytes, CR LF included, with a two-byte character in each.
std::string MakeOutput(std::size_t bytes, std::size_t lineBytes) {
  std::string line = "r\xc3\xa9sultat ";
  while (line.size() + 2 < lineBytes) {
    line += static_cast<char>('a' + line.size() % 26);
  }
  line += "\r\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) {
    text += line;
  }
  return text;
}

// Shows the output in a visible editor and runs the event loop until it is all in, while a
// zero-delay probe timer measures the gaps between event-loop turns.
template <typename Show, typename Done>
Result Measure(QPlainTextEdit& editor, std::string output, Show show, Done done) {
  Result result;
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (done()) {
      QCoreApplication::quit();
    }
  });
  clock.start();
  probe.start();
  QTimer::singleShot(0, [&] { show(std::move(output)); });
  QCoreApplication::exec();
  result.longestStallMs = static_cast<double>(longest) / 1e6;
  result.totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  (void)editor;
  return result;
}

Result RunInThisProcess(bool sliced, std::size_t lineBytes) {
  int argc = 1;
  char name[] = "log_view_bench";
  char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QPlainTextEdit editor;
  editor.resize(531, 87);
  editor.show();
  velmora::LogView log(&editor);
  QCoreApplication::processEvents();

  ResetPeak();
  const long before = PeakKb();
  std::string output = MakeOutput(OutputBytes(), lineBytes);
  bool shown = false;
  Result result;
  if (sliced) {
    result = Measure(
        editor, std::move(output), [&](std::string text) { log.AppendLine(std::move(text)); },
        [&] { return !log.Pending(); });
  } else {
    result = Measure(
        editor, std::move(output),
        [&](std::string text) {
          editor.setUndoRedoEnabled(false);
          editor.appendPlainText(
              QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
          shown = true;
        },
        [&] { return shown; });
  }
  result.peakIncreaseMb = static_cast<double>(PeakKb() - before) / 1024.0;
  return result;
}

// Runs one measurement in a child process and reads its result back through a pipe.
Result RunInChild(bool sliced, std::size_t lineBytes) {
  int fds[2];
  if (pipe(fds) != 0) {
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Result result = RunInThisProcess(sliced, lineBytes);
    const ssize_t written = write(fds[1], &result, sizeof result);
    _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
  }
  close(fds[1]);
  Result result;
  if (child < 0 || read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
    result = {};
  }
  close(fds[0]);
  if (child > 0) {
    waitpid(child, nullptr, 0);
  }
  return result;
}

void Report(benchmark::State& state, bool sliced) {
  Result result;
  for (auto _ : state) {
    result = RunInChild(sliced, static_cast<std::size_t>(state.range(0)));
    state.SetIterationTime(result.totalMs / 1000.0);
  }
  const double outputMb = static_cast<double>(OutputBytes()) / (1024.0 * 1024.0);
  state.counters["output_MB"] = outputMb;
  state.counters["longest_stall_ms"] = result.longestStallMs;
  state.counters["peak_rss_increase_MB"] = result.peakIncreaseMb;
  state.counters["peak_over_output"] = result.peakIncreaseMb / outputMb;
}

void BM_LogViewSliced(benchmark::State& state) {
  Report(state, true);
}
void BM_BaselineOneAppend(benchmark::State& state) {
  Report(state, false);
}

// The argument is the line length in bytes: the editor's cost per line weighs more on short
// lines.
BENCHMARK(BM_LogViewSliced)
    ->Arg(40)
    ->Arg(66)
    ->Arg(120)
    ->Arg(1 << 20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineOneAppend)
    ->Arg(66)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
