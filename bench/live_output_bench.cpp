// The window, offscreen, running one real task through the program's runner, in the live mode
// and, as the baseline, in the default mode, side by side: the whole time, and the longest time
// the window's thread was held at once (a zero-delay probe timer measures the gaps between
// turns of its event loop; target 50 ms), with the log area hidden, as it starts, and shown.
//
// Two tasks: 100 MiB in lines of 80 bytes (VELMORA_BENCH_MB sets the size), and 100,000 lines
// written one at a time by a shell loop (a write each), the slow chatty task. Target: the live
// mode within 1.2 times the default's time for the first.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "event_loop_stall.h"
#include "run/task_command.h"
#include "ui/qt/progress_form.h"

namespace {

class NoErrorBox final : public velmora::IErrorBox {
 public:
  bool IgnoreError(const std::string& /*message*/) override { return false; }
};

std::string ChattyCommand() {
  const char* mb = std::getenv("VELMORA_BENCH_MB");
  const long size = std::max(1L, mb != nullptr ? std::strtol(mb, nullptr, 10) : 100L);
  return "sh -c 'head -c " + std::to_string(size * 1024 * 1024) +
         " /dev/zero | tr \\\"\\\\0\\\" x | fold -w 79'";
}

const std::string SlowCommand =
    "sh -c 'i=0; while [ $i -lt 100000 ]; do echo line $i; i=$((i + 1)); done'";

std::string Document(const std::string& command) {
  const auto path = std::filesystem::temp_directory_path() / "velmora-live-bench.json";
  std::ofstream(path) << R"({"title":"bench","description":"d","canclose":false,"tasks":[)"
                      << R"({"description":"task","command":")" << command << R"("}]})";
  return path.string();
}

velmora::bench::LoopTimes RunWindow(const std::string& command, bool live, bool logShown) {
  static int argc = 1;
  static char name[] = "live_output_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::vector<std::string> arguments{"velmora", "--json=" + Document(command)};
  if (live) {
    arguments.emplace_back("--live");
  }
  NoErrorBox errorBox;
  std::ostringstream errors;
  velmora::ProgressForm form(arguments, velmora::TaskCommandRunner(nullptr), errorBox, errors);
  return velmora::bench::MeasureEventLoop(
      [&] {
        form.show();
        if (logShown) {
          QKeyEvent chord(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
          QCoreApplication::sendEvent(&form, &chord);
        }
      },
      // With the log shown the window stays open at the end; the run is over once it may close.
      [&] {
        return (logShown && form.Controller().MayClose()) || (!logShown && !form.isVisible());
      });
}

void Run(benchmark::State& state, const std::string& command, bool live) {
  const bool logShown = state.range(0) != 0;
  double longest = 0;
  for (auto _ : state) {
    const velmora::bench::LoopTimes result = RunWindow(command, live, logShown);
    state.SetIterationTime(result.TotalMs / 1000.0);
    longest = std::max(longest, result.LongestStallMs);
  }
  state.counters["longest_stall_ms"] = longest;
}

void BM_ChattyTaskDefault(benchmark::State& state) {
  Run(state, ChattyCommand(), false);
}
void BM_ChattyTaskLive(benchmark::State& state) {
  Run(state, ChattyCommand(), true);
}
void BM_SlowLinesDefault(benchmark::State& state) {
  Run(state, SlowCommand, false);
}
void BM_SlowLinesLive(benchmark::State& state) {
  Run(state, SlowCommand, true);
}

// Argument: the log area shown (1) or hidden (0).
BENCHMARK(BM_ChattyTaskDefault)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChattyTaskLive)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowLinesDefault)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowLinesLive)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
