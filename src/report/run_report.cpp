#include "report/run_report.h"

#include <rapidjson/prettywriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/command_line.h"
#include "base/errors.h"
#include "base/utf8_text.h"
#include "report/report_text.h"

namespace velmora {
namespace {

using rapidjson::SizeType;

// RapidJSON's output stream over a callback, in pieces of up to Capacity bytes.
class CallbackStream {
 public:
  using Ch = char;
  explicit CallbackStream(const std::function<void(std::string_view)>& write) : write_(write) {}
  CallbackStream(const CallbackStream&) = delete;
  CallbackStream& operator=(const CallbackStream&) = delete;

  void Put(char c) {
    if (used_ == buffer_.size()) {
      Flush();
    }
    buffer_[used_++] = c;
  }
  void Flush() {
    if (used_ != 0) {
      write_(std::string_view(buffer_.data(), used_));
      used_ = 0;
    }
  }

 private:
  static constexpr std::size_t Capacity = 64 * 1024;
  const std::function<void(std::string_view)>& write_;
  std::array<char, Capacity> buffer_{};
  std::size_t used_ = 0;
};

using JsonWriter = rapidjson::PrettyWriter<CallbackStream>;

// Texts from the document, the command line or a child may hold any bytes; the report is
// UTF-8 throughout.
void WriteText(JsonWriter& writer, std::string_view text) {
  const std::string valid = RepairUtf8(text);
  writer.String(valid.data(), static_cast<SizeType>(valid.size()));
}

void WriteOptionalText(JsonWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    WriteText(writer, *text);
  } else {
    writer.Null();
  }
}

// "NAME": the kept text, "NAME_bytes" and "NAME_truncated"; all null without a text.
void WriteTail(JsonWriter& writer, std::string_view name, const std::optional<TextTail>& tail) {
  const std::string bytesName = std::string(name) + "_bytes";
  const std::string truncatedName = std::string(name) + "_truncated";
  writer.Key(name.data(), static_cast<SizeType>(name.size()));
  if (tail) {
    // Already valid UTF-8.
    writer.String(tail->Text.data(), static_cast<SizeType>(tail->Text.size()));
  } else {
    writer.Null();
  }
  writer.Key(bytesName.c_str());
  if (tail) {
    writer.Uint64(tail->Bytes);
  } else {
    writer.Null();
  }
  writer.Key(truncatedName.c_str());
  if (tail) {
    writer.Bool(tail->Truncated);
  } else {
    writer.Null();
  }
}

// One element of "tasks": a task the walk reached, or one it did not reach; null where a
// value is missing.
struct TaskKeys {
  std::uint64_t Number = 0;
  std::size_t Index = 0;
  const std::optional<std::string>& Description;
  const std::optional<std::string>& Command;
  std::string_view Status;
  std::optional<std::chrono::system_clock::time_point> Started;
  std::optional<std::int64_t> DurationMs;
  std::optional<std::uint32_t> ExitCode;
  const std::optional<TextTail>& Error;
  const std::optional<TextTail>& Output;
  const std::optional<TextTail>& ErrorOutput;
  const TaskOptions& Options;
};

// The options the task runs with, defaults taken in. The input is a size only: it may hold
// the answer to a password prompt.
void WriteOptions(JsonWriter& writer, const TaskOptions& options) {
  writer.Key("options");
  writer.StartObject();
  writer.Key("workdir");
  WriteOptionalText(writer, options.WorkDir);
  writer.Key("env");
  if (options.EnvGiven) {
    // One key per name: a later change of a name replaces the earlier one.
    std::vector<const EnvironmentChange*> changes;
    for (const EnvironmentChange& change : options.Env) {
      const auto same = std::find_if(changes.begin(), changes.end(),
                                     [&](const auto* kept) { return kept->Name == change.Name; });
      if (same != changes.end()) {
        *same = &change;
      } else {
        changes.push_back(&change);
      }
    }
    writer.StartObject();
    for (const EnvironmentChange* change : changes) {
      const std::string name = RepairUtf8(change->Name);
      writer.Key(name.data(), static_cast<SizeType>(name.size()));
      WriteOptionalText(writer, change->Value);
    }
    writer.EndObject();
  } else {
    writer.Null();
  }
  writer.Key("timeout");
  if (options.TimeoutSeconds) {
    writer.Double(*options.TimeoutSeconds);
  } else {
    writer.Null();
  }
  writer.Key("input_bytes");
  if (options.Input) {
    writer.Uint64(options.Input->size());
  } else {
    writer.Null();
  }
  writer.Key("shell");
  writer.Bool(options.Shell);
  writer.Key("stoponfailure");
  writer.Bool(options.StopOnFailure);
  writer.EndObject();
}

void WriteTask(JsonWriter& writer, const TaskKeys& task) {
  writer.StartObject();
  writer.Key("number");
  writer.Uint64(task.Number);
  writer.Key("index");
  writer.Uint64(task.Index);
  writer.Key("description");
  WriteOptionalText(writer, task.Description);
  writer.Key("command");
  WriteOptionalText(writer, task.Command);
  writer.Key("status");
  writer.String(task.Status.data(), static_cast<SizeType>(task.Status.size()));
  writer.Key("started");
  if (task.Started) {
    WriteText(writer, FormatUtcTime(*task.Started));
  } else {
    writer.Null();
  }
  writer.Key("duration_ms");
  if (task.DurationMs) {
    writer.Int64(*task.DurationMs);
  } else {
    writer.Null();
  }
  writer.Key("exit_code");
  if (task.ExitCode) {
    writer.Uint(*task.ExitCode);
  } else {
    writer.Null();
  }
  WriteTail(writer, "error", task.Error);
  WriteTail(writer, "output", task.Output);
  WriteTail(writer, "stderr", task.ErrorOutput);
  WriteOptions(writer, task.Options);
  writer.EndObject();
}

std::int64_t MillisecondsBetween(std::chrono::steady_clock::time_point from,
                                 std::chrono::steady_clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace

std::string_view OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return "completed";
    case RunOutcome::Closed:
      return "closed";
    case RunOutcome::EndedByError:
      return "ended-by-error";
    case RunOutcome::NoDocument:
      return "no-document";
    case RunOutcome::StoppedOnFailure:
      return "stopped-on-failure";
    case RunOutcome::Terminated:
      break;
  }
  return "terminated";
}

TextTail TailOf(std::string_view text, std::size_t limit) {
  TextTail tail;
  tail.Bytes = text.size();
  std::size_t start = text.size() > limit ? CharacterStart(text, text.size() - limit) : 0;
  tail.Truncated = start != 0;
  tail.Text = RepairUtf8(text.substr(start));
  // Each replaced byte may have grown to three.
  if (tail.Text.size() > limit) {
    start = CharacterStart(tail.Text, tail.Text.size() - limit);
    tail.Text.erase(0, start);
    tail.Truncated = true;
  }
  return tail;
}

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto milliseconds = floor<std::chrono::milliseconds>(time);
  const auto day = floor<days>(milliseconds);
  const year_month_day date{day};
  const hh_mm_ss clock{milliseconds - day};
  std::array<char, 32> text{};
  const int length = std::snprintf(
      text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
      static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
      static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
      static_cast<int>(clock.subseconds().count()));
  return std::string(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::optional<std::string> ReportFileOption(std::span<const std::string> arguments) {
  return FindCommandLineOption(arguments, "report", "");
}

RunReport::RunReport(std::string fileName)
    : fileName_(std::move(fileName)),
      started_(WallClock::now()),
      startedSteady_(SteadyClock::now()) {}

void RunReport::SetDocument(std::string documentName, bool demo,
                            std::shared_ptr<const TaskDocument> doc) {
  documentName_ = std::move(documentName);
  demo_ = demo;
  doc_ = std::move(doc);
}

namespace {

// Calls use(e) when `error` holds an exit-code error e; nothing for any other error.
template <typename Use>
void WithExitCodeError(const std::exception_ptr& error, const Use& use) {
  if (!error) {
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const EExitCode& exitCode) {
    use(exitCode);
  } catch (...) {
  }
}

// The tail of `text`, counted as the end of `wholeBytes` when more than it came.
TextTail TailOfWhole(std::string_view text, std::optional<std::uint64_t> wholeBytes) {
  TextTail tail = TailOf(text);
  if (wholeBytes && *wholeBytes > tail.Bytes) {
    tail.Bytes = *wholeBytes;
    tail.Truncated = true;
  }
  return tail;
}

}  // namespace

RunReport::TaskRecord* RunReport::Running() {
  if (tasks_.empty() || tasks_.back().Status != TaskStatus::Running) {
    return nullptr;
  }
  return &tasks_.back();
}

void RunReport::Finish(TaskRecord& task) {
  task.DurationMs = MillisecondsBetween(task.StartedSteady, SteadyClock::now());
}

void RunReport::TaskStarted(const DocNode& entry) {
  // The worker passes over the same items, so the next task item is this entry's place.
  const DocNode items = doc_ ? doc_->ArrayMember("tasks") : DocNode();
  while (nextItem_ < items.Count() && !items.Item(nextItem_).IsTask()) {
    ++nextItem_;
  }
  TaskRecord task;
  task.Index = nextItem_++;
  task.Description = entry.FindText("description");
  task.Command = entry.FindText("command");
  task.Options = ReadTaskOptions(doc_ ? doc_->Root() : DocNode(), entry).Options;
  task.Started = WallClock::now();
  task.StartedSteady = SteadyClock::now();
  tasks_.push_back(std::move(task));
}

void RunReport::TaskSucceeded(std::string_view output, std::optional<std::uint64_t> outputBytes) {
  TaskRecord* task = Running();
  if (task == nullptr) {
    return;
  }
  Finish(*task);
  task->Status = TaskStatus::Succeeded;
  task->ExitCode = 0;
  task->Output = TailOfWhole(output, outputBytes);
}

void RunReport::TaskFailed(std::string_view message, const std::exception_ptr& error,
                           std::optional<std::uint64_t> outputBytes) {
  // A failure of the done handler comes after the success it was recording.
  TaskRecord* task = Running();
  if (task == nullptr && !tasks_.empty() && tasks_.back().Status == TaskStatus::Succeeded) {
    task = &tasks_.back();
    task->ExitCode.reset();
    task->Output.reset();
  }
  if (task == nullptr) {
    return;
  }
  Finish(*task);
  task->Status = TaskStatus::Failed;
  task->Error = TailOf(ReportMessage(message));
  // Any other failure ended the task without an exit code or an output.
  WithExitCodeError(error, [task, outputBytes](const EExitCode& exitCode) {
    task->ExitCode = exitCode.Code();
    task->Output = TailOfWhole(exitCode.StandardOutput(), outputBytes);
  });
}

void RunReport::TaskInterrupted(std::string_view output, const std::exception_ptr& error,
                                std::optional<std::uint64_t> outputBytes) {
  TaskRecord* task = Running();
  if (task == nullptr) {
    return;
  }
  task->Output = TailOfWhole(output, outputBytes);
  WithExitCodeError(error, [task, outputBytes](const EExitCode& exitCode) {
    task->Output = TailOfWhole(exitCode.StandardOutput(), outputBytes);
  });
}

void RunReport::TaskWroteError(std::string_view bytes) {
  TaskRecord* task = Running();
  if (task == nullptr) {
    return;
  }
  task->ErrorOutputBytes += bytes.size();
  task->ErrorOutputEnd.append(bytes);
  KeepEnd(task->ErrorOutputEnd, ReportTextLimit);
}

void RunReport::WriteJson(const Ending& ending,
                          const std::function<void(std::string_view)>& write) const {
  const auto endedSteady = SteadyClock::now();
  const auto ended = WallClock::now();
  CallbackStream stream(write);
  JsonWriter writer(stream);
  writer.SetIndent(' ', 2);

  writer.StartObject();
  writer.Key("version");
  WriteText(writer, ending.Version);
  writer.Key("document");
  if (demo_) {
    writer.Null();
  } else {
    WriteText(writer, documentName_);
  }
  writer.Key("demo");
  writer.Bool(demo_);
  writer.Key("title");
  WriteOptionalText(writer, doc_ ? doc_->Root().FindText("title") : std::nullopt);
  writer.Key("started");
  WriteText(writer, FormatUtcTime(started_));
  writer.Key("ended");
  WriteText(writer, FormatUtcTime(ended));
  writer.Key("duration_ms");
  writer.Int64(MillisecondsBetween(startedSteady_, endedSteady));
  writer.Key("outcome");
  WriteText(writer, OutcomeName(ending.Outcome));
  writer.Key("exit_status");
  writer.Int(ending.ExitStatus);

  writer.Key("tasks");
  writer.StartArray();
  std::uint64_t number = 0;
  for (const TaskRecord& task : tasks_) {
    const std::optional<TextTail> errorOutput =
        TailOfWhole(task.ErrorOutputEnd, task.ErrorOutputBytes);
    WriteTask(writer, {.Number = ++number,
                       .Index = task.Index,
                       .Description = task.Description,
                       .Command = task.Command,
                       .Status = task.Status == TaskStatus::Succeeded ? "succeeded"
                                 : task.Status == TaskStatus::Failed  ? "failed"
                                                                      : "interrupted",
                       .Started = task.Started,
                       .DurationMs = task.Status == TaskStatus::Running
                                         ? MillisecondsBetween(task.StartedSteady, endedSteady)
                                         : task.DurationMs,
                       .ExitCode = task.ExitCode,
                       .Error = task.Error,
                       .Output = task.Output,
                       .ErrorOutput = errorOutput,
                       .Options = task.Options});
  }
  // The tasks the walk did not reach, as it would have met them.
  const std::optional<TextTail> noText;
  const DocNode items = doc_ ? doc_->ArrayMember("tasks") : DocNode();
  for (std::size_t index = nextItem_; index < items.Count(); ++index) {
    const DocNode entry = items.Item(index);
    if (!entry.IsTask()) {
      continue;
    }
    WriteTask(writer, {.Number = ++number,
                       .Index = index,
                       .Description = entry.FindText("description"),
                       .Command = entry.FindText("command"),
                       .Status = "not-run",
                       .Started = std::nullopt,
                       .DurationMs = std::nullopt,
                       .ExitCode = std::nullopt,
                       .Error = noText,
                       .Output = noText,
                       .ErrorOutput = noText,
                       .Options = ReadTaskOptions(doc_->Root(), entry).Options});
  }
  writer.EndArray();
  writer.EndObject();
  stream.Put('\n');
  stream.Flush();
}

std::string RunReport::ToJson(const Ending& ending) const {
  std::string json;
  WriteJson(ending, [&json](std::string_view piece) { json.append(piece); });
  return json;
}

}  // namespace velmora
