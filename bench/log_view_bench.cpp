// The log area, offscreen: the longest time the event loop is held at once, the whole time, and
// the peak resident memory added (the text itself included), for LogView and a baseline side by
// side. Each run is a child process, so one cannot reuse the other's memory.
//
// Two loads. One large command output: the baseline hands the whole text to the editor in one
// call. Many tasks of a command that prints nothing, whose six lines arrive as the window gets
// them (three when a task starts, three when it is done, each group on its own turn of the event
// loop) while the log area is hidden, as it is in the window; then the log area is shown.
// The baseline appends each line to the editor as a paragraph of its own.
//
// VELMORA_BENCH_MB sets the output's size (default 100).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "event_loop_stall.h"
#include "ui/qt/log_view.h"

namespace {

struct Result {
  double LongestStallMs = 0;
  double TotalMs = 0;
  double PeakIncreaseMb = 0;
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

// Runs the event loop from `start` until `done`, measuring the gaps between its turns.
Result Measure(const std::function<void()>& start, const std::function<bool()>& done) {
  const velmora::bench::LoopTimes times = velmora::bench::MeasureEventLoop(start, done);
  Result result;
  result.LongestStallMs = times.LongestStallMs;
  result.TotalMs = times.TotalMs;
  return result;
}

// The window's frame around the log area, which starts hidden or shown.
struct Window {
  explicit Window(bool logShown) {
    Frame.resize(541, 187);
    auto* layout = new QVBoxLayout(&Frame);  // owned by the frame
    layout->addWidget(&Editor);
    Editor.setVisible(logShown);
    Frame.show();
    QCoreApplication::processEvents();
  }
  // The editor is declared last: it leaves the frame before the frame goes.
  QWidget Frame;
  QPlainTextEdit Editor;
};

QApplication MakeApplication() {
  static int argc = 1;
  static char name[] = "log_view_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return QApplication(argc, argv);
}

// Resets the peak, runs `body` and adds the peak's increase to its result.
Result WithPeak(const std::function<Result()>& body) {
  ResetPeak();
  const long before = PeakKb();
  Result result = body();
  result.PeakIncreaseMb = static_cast<double>(PeakKb() - before) / 1024.0;
  return result;
}

Result ShowOutput(bool logView, std::size_t lineBytes) {
  QApplication application = MakeApplication();
  Window window(true);
  velmora::LogView log(&window.Editor);
  return WithPeak([&] {
    std::string output = MakeOutput(OutputBytes(), lineBytes);
    bool shown = false;
    if (logView) {
      return Measure([&] { log.AppendLine(std::move(output)); }, [&] { return !log.Pending(); });
    }
    return Measure(
        [&] {
          window.Editor.setUndoRedoEnabled(false);
          window.Editor.appendPlainText(
              QString::fromUtf8(output.data(), static_cast<qsizetype>(output.size())));
          shown = true;
        },
        [&] { return shown; });
  });
}

// The six lines of one task running `true`, in the two groups in which they arrive.
std::vector<std::string> TaskGroup(int task, bool started) {
  if (started) {
    return {"===================", "TASK " + std::to_string(task) + " : true task",
            "COMMAND : true"};
  }
  return {"Done.", "With result command:", ""};
}

Result RunTasks(bool logView, int tasks) {
  QApplication application = MakeApplication();
  Window window(false);
  velmora::LogView log(&window.Editor);
  window.Editor.setUndoRedoEnabled(false);
  return WithPeak([&] {
    int group = 0;
    int turnsShown = 0;
    QTimer feeder;
    feeder.setInterval(0);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
      for (std::string& line : TaskGroup(group / 2 + 1, group % 2 == 0)) {
        if (logView) {
          log.AppendLine(std::move(line));
        } else {
          window.Editor.appendPlainText(QString::fromStdString(line));
        }
      }
      if (++group == 2 * tasks) {
        feeder.stop();
      }
    });
    // Once every line is in, the log area is shown, and a few turns later the run ends: the
    // longest stall includes showing it.
    return Measure([&] { feeder.start(); },
                   [&] {
                     if (group < 2 * tasks || log.Pending()) {
                       return false;
                     }
                     window.Editor.show();
                     return ++turnsShown > 10;
                   });
  });
}

// Runs one measurement in a child process and reads its result back through a pipe.
Result RunInChild(const std::function<Result()>& body) {
  int fds[2];
  if (pipe(fds) != 0) {
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Result result = body();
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

Result Report(benchmark::State& state, const std::function<Result()>& body) {
  Result result;
  for (auto _ : state) {
    result = RunInChild(body);
    state.SetIterationTime(result.TotalMs / 1000.0);
  }
  state.counters["longest_stall_ms"] = result.LongestStallMs;
  state.counters["peak_rss_increase_MB"] = result.PeakIncreaseMb;
  return result;
}

void ReportOutput(benchmark::State& state, bool logView) {
  const auto lineBytes = static_cast<std::size_t>(state.range(0));
  const Result result = Report(state, [&] { return ShowOutput(logView, lineBytes); });
  const double outputMb = static_cast<double>(OutputBytes()) / (1024.0 * 1024.0);
  state.counters["output_MB"] = outputMb;
  state.counters["peak_over_output"] = result.PeakIncreaseMb / outputMb;
}

void ReportTasks(benchmark::State& state, bool logView) {
  const auto tasks = static_cast<int>(state.range(0));
  const Result result = Report(state, [&] { return RunTasks(logView, tasks); });
  state.counters["kB_per_task"] = result.PeakIncreaseMb * 1024.0 / tasks;
}

void BM_LogViewSliced(benchmark::State& state) {
  ReportOutput(state, true);
}
void BM_BaselineOneAppend(benchmark::State& state) {
  ReportOutput(state, false);
}
void BM_LogViewTasks(benchmark::State& state) {
  ReportTasks(state, true);
}
void BM_BaselineTasksLinePerParagraph(benchmark::State& state) {
  ReportTasks(state, false);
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
// The argument is the number of tasks.
BENCHMARK(BM_LogViewTasks)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineTasksLinePerParagraph)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
