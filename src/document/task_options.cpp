#include "document/task_options.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "document/value_text.h"
#include "exec/child_environment.h"
#include "exec/run_command.h"
#include "files/folder_exists.h"

namespace velmora {
namespace {

// The member of the task, or the document's default when the task has none; `fromDefault`
// says which one was taken.
DocNode Effective(const DocNode& root, const DocNode& entry, std::string_view name,
                  bool& fromDefault) {
  const DocNode own = entry.Member(name);
  fromDefault = own.Kind() == DocKind::Absent;
  return fromDefault ? root.Member(name) : own;
}

class OptionReader {
 public:
  OptionReader(const DocNode& root, const DocNode& entry) : root_(root), entry_(entry) {}

  void ReadWorkDir(TaskOptions& options) {
    const DocNode value = Take(WorkDirMember);
    if (value.Kind() == DocKind::Absent) {
      return;
    }
    if (value.Kind() != DocKind::Text || value.Text().empty()) {
      Problem(WorkDirMember, "must be the name of a folder, not " + ValueText(value));
      return;
    }
    const std::string folder = value.Text();
    if (!FolderExists(folder)) {
      Problem(WorkDirMember, "names no folder that exists: " + QuotedText(folder));
      return;
    }
    options.WorkDir = folder;
  }

  void ReadEnv(TaskOptions& options) {
    // The document's changes first, so that the task's own, applied after them, win.
    for (const bool fromDefault : {true, false}) {
      const DocNode value = fromDefault ? root_.Member(EnvMember) : entry_.Member(EnvMember);
      if (value.Kind() == DocKind::Absent) {
        continue;
      }
      options.EnvGiven = true;
      if (value.Kind() != DocKind::Object) {
        Problem(EnvMember,
                "must be an object of names and texts (or null to remove a name), not " +
                    ValueText(value),
                fromDefault);
        continue;
      }
      for (std::size_t index = 0; index < value.Count(); ++index) {
        ReadEnvChange(options, std::string(value.MemberName(index)), value.MemberAt(index),
                      fromDefault);
      }
    }
  }

  void ReadTimeout(TaskOptions& options) {
    const DocNode value = Take(TimeoutMember);
    if (value.Kind() == DocKind::Absent) {
      return;
    }
    const std::optional<double> seconds = value.Number();
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) {
      Problem(TimeoutMember, "must be a number of seconds greater than 0, not " + ValueText(value));
      return;
    }
    options.TimeoutSeconds = *seconds;
    options.TimeoutText = value.Text();
  }

  void ReadInput(TaskOptions& options) {
    const DocNode value = Take(InputMember);
    if (value.Kind() == DocKind::Absent) {
      return;
    }
    if (value.Kind() != DocKind::Text) {
      Problem(InputMember, "must be a text, not " + ValueText(value));
      return;
    }
    options.Input = value.Text();
  }

  // A flag that is not true or false fails its task; `wrong` is what the option then counts
  // as.
  bool ReadFlag(std::string_view name, bool wrong) {
    const DocNode value = Take(name);
    if (value.Kind() == DocKind::Absent) {
      return false;
    }
    const std::optional<bool> flag = value.Boolean();
    if (!flag) {
      Problem(name, "must be true or false, not " + ValueText(value));
      return wrong;
    }
    return *flag;
  }

  std::vector<OptionProblem> TakeProblems() { return std::move(problems_); }

 private:
  DocNode Take(std::string_view name) { return Effective(root_, entry_, name, fromDefault_); }

  void ReadEnvChange(TaskOptions& options, std::string name, const DocNode& value,
                     bool fromDefault) {
    if (!ValidEnvironmentName(std::string_view(name))) {
      Problem(
          EnvMember,
          "holds the name " + QuotedText(name) + ", which is empty or holds \"=\" or a zero byte",
          fromDefault);
      return;
    }
    if (value.Kind() == DocKind::Null) {
      options.Env.push_back({std::move(name), std::nullopt});
      return;
    }
    if (value.Kind() != DocKind::Text || value.Text().find('\0') != std::string::npos) {
      Problem(EnvMember,
              "gives " + QuotedText(name) + " " + ValueText(value) +
                  ", where a text without zero bytes (or null to remove it) belongs",
              fromDefault);
      return;
    }
    options.Env.push_back({std::move(name), value.Text()});
  }

  void Problem(std::string_view member, const std::string& text) {
    Problem(member, text, fromDefault_);
  }
  void Problem(std::string_view member, const std::string& text, bool fromDefault) {
    std::string line = "\"";
    line.append(member).append("\"");
    if (fromDefault) {
      line += " (the document's default)";
    }
    problems_.push_back({member, line + " " + text});
  }

  const DocNode& root_;
  const DocNode& entry_;
  bool fromDefault_ = false;
  std::vector<OptionProblem> problems_;
};

}  // namespace

std::int64_t TaskOptions::TimeoutMs() const {
  if (!TimeoutSeconds) {
    return OneHourMs;
  }
  // Far below the largest count, so that adding it to a start time cannot overflow either.
  constexpr double Longest = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 1024);
  const double milliseconds = std::ceil(*TimeoutSeconds * 1000.0);
  if (milliseconds >= Longest) {
    return static_cast<std::int64_t>(Longest);
  }
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(milliseconds));
}

std::string TaskOptions::TimeoutMessage() const {
  return TimeoutSeconds ? "timed out after " + TimeoutText + " s" : std::string();
}

TaskOptionsReading ReadTaskOptions(const DocNode& root, const DocNode& entry) {
  TaskOptionsReading reading;
  OptionReader reader(root, entry);
  reader.ReadWorkDir(reading.Options);
  reader.ReadEnv(reading.Options);
  reader.ReadTimeout(reading.Options);
  reader.ReadInput(reading.Options);
  reading.Options.Shell = reader.ReadFlag(ShellMember, false);
  // Unreadable, it stops the run all the same: what its author meant is the safer guess.
  reading.Options.StopOnFailure = reader.ReadFlag(StopOnFailureMember, true);
  reading.Problems = reader.TakeProblems();
  return reading;
}

}  // namespace velmora
