// The run report (--report=FILE): what a run did, recorded while it runs and written as one
// JSON document when it ends, however it ends (see docs/run-report.schema.json).
//
// The window's controller feeds it on the main thread as tasks start and end. Of each
// command's standard output and standard error (and of each error text, which carries the
// child's standard error too) it keeps the size and the last ReportTextLimit bytes only, as valid
// UTF-8, so a run of many large outputs does not hold them all. Tasks never reached are taken from
// the document when the report is written.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/task_document.h"
#include "document/task_options.h"

namespace velmora {

// How the run ended.
enum class RunOutcome {
  Completed,         // the walk of the tasks came to its end
  Closed,            // the window was closed (or Ctrl+C) before that
  EndedByError,      // an error ended it: the error box's "end the program", or a task entry the
                     // walk could not start
  NoDocument,        // no usable document: nothing ran
  Terminated,        // SIGTERM or SIGHUP
  StoppedOnFailure,  // a task with "stoponfailure" failed, and the walk ended there
};
std::string_view OutcomeName(RunOutcome outcome);

inline constexpr std::size_t ReportTextLimit = std::size_t{1} << 20U;

// What is kept of a long text: its size in bytes, and its end as valid UTF-8 starting at a
// character, at most `limit` bytes.
struct TextTail {
  std::uint64_t Bytes = 0;
  std::string Text;
  bool Truncated = false;
};
TextTail TailOf(std::string_view text, std::size_t limit = ReportTextLimit);

// "2026-12-24T05:20:00.123Z".
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

// The report's file from the command line: the value of --report=FILE, empty when there is
// none, and nothing when the option is not given at all.
std::optional<std::string> ReportFileOption(std::span<const std::string> arguments);

class RunReport {
 public:
  // The run starts now.
  explicit RunReport(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  // The document the run uses: its file name (empty in demonstration mode), and the document
  // once it has loaded.
  void SetDocument(std::string documentName, bool demo, std::shared_ptr<const TaskDocument> doc);

  // The worker's next task starts (they come in the walk's order); `entry` is its entry.
  void TaskStarted(const DocNode& entry);
  // The task that started last ended: with its standard output, or failed with `message`
  // and the error raised (an exit-code error gives the exit code and the output).
  // `outputBytes`: the size of the whole output where `output` (or the error's) is its end
  // only.
  void TaskSucceeded(std::string_view output, std::optional<std::uint64_t> outputBytes = {});
  void TaskFailed(std::string_view message, const std::exception_ptr& error,
                  std::optional<std::uint64_t> outputBytes = {});
  // The task that started last was stopped by an early end: it stays interrupted, with the
  // standard output it had written (taken from `error` when that is an exit-code error).
  void TaskInterrupted(std::string_view output, const std::exception_ptr& error = nullptr,
                       std::optional<std::uint64_t> outputBytes = {});
  // A piece of what the task that started last wrote to its standard error, as it came; of
  // it the report keeps what it keeps of an output.
  void TaskWroteError(std::string_view bytes);

  struct Ending {
    RunOutcome Outcome = RunOutcome::Completed;
    int ExitStatus = 0;
    std::string Version;
  };
  // The report as JSON text, handed to `write` in pieces; the run ends now.
  void WriteJson(const Ending& ending, const std::function<void(std::string_view)>& write) const;
  std::string ToJson(const Ending& ending) const;

 private:
  using WallClock = std::chrono::system_clock;
  using SteadyClock = std::chrono::steady_clock;

  enum class TaskStatus { Running, Succeeded, Failed };
  struct TaskRecord {
    std::size_t Index = 0;  // in "tasks"
    std::optional<std::string> Description;
    std::optional<std::string> Command;
    WallClock::time_point Started;
    SteadyClock::time_point StartedSteady;
    std::int64_t DurationMs = 0;
    TaskStatus Status = TaskStatus::Running;
    std::optional<std::uint32_t> ExitCode;
    std::optional<TextTail> Error;
    std::optional<TextTail> Output;
    // The standard error: its size and its last bytes, at most twice the limit until written.
    std::uint64_t ErrorOutputBytes = 0;
    std::string ErrorOutputEnd;
    TaskOptions Options;
  };

  TaskRecord* Running();
  void Finish(TaskRecord& task);

  std::string fileName_;
  WallClock::time_point started_;
  SteadyClock::time_point startedSteady_;
  std::string documentName_;
  bool demo_ = false;
  std::shared_ptr<const TaskDocument> doc_;
  std::vector<TaskRecord> tasks_;
  std::size_t nextItem_ = 0;  // where the walk looks for the next task in "tasks"
};

}  // namespace velmora
