#include "document/document_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ascii_text.h"
#include "base/command_line_check.h"
#include "base/edit_distance.h"
#include "base/error_line.h"
#include "document/document_source.h"
#include "document/end_choices.h"
#include "document/task_document.h"
#include "document/task_options.h"
#include "document/value_text.h"
#include "exec/command_look.h"

namespace velmora {
namespace {

// `before`, `text` and `after` in one text. Appended, not added with +: GCC 12 at -O3 takes a
// one-character literal + std::string for an overlapping copy (-Wrestrict).
std::string Enclosed(std::string_view before, std::string_view text, std::string_view after) {
  std::string enclosed(before);
  enclosed.append(text).append(after);
  return enclosed;
}

// A member read as text, as the window reads it: "Title: "Install"".
void PrintText(std::ostream& out, std::string_view label, const DocNode& root,
               std::string_view name) {
  const DocNode member = root.Member(name);
  out << label << ": ";
  if (member.Kind() == DocKind::Absent) {
    out << "missing\n";
    return;
  }
  out << QuotedText(member.Text());
  if (member.Kind() != DocKind::Text) {
    out << " (read from " << ValueText(member) << ")";
  }
  out << '\n';
}

void PrintCanClose(std::ostream& out, const DocNode& root) {
  const DocNode member = root.Member(CanCloseMember);
  out << "canclose: ";
  if (member.Kind() == DocKind::Absent) {
    out << "missing\n";
    return;
  }
  out << (root.ReadBoolean(CanCloseMember) ? "true" : "false");
  if (member.Kind() != DocKind::Boolean) {
    out << " (read from " << ValueText(member) << ")";
  }
  out << '\n';
}

// What the document asks of the run's end, one line for each member it has ("keepopen:
// the text \"failure\""); documents without them print as they always have.
void PrintEndChoices(std::ostream& out, const DocNode& root) {
  for (const std::string_view name : {KeepOpenMember, NotifyMember}) {
    if (const DocNode member = root.Member(name); member.Kind() != DocKind::Absent) {
      out << name << ": " << ValueText(member) << '\n';
    }
  }
}

// The error of the first of the window's reads when it shows that would fail: the strict ones,
// then the end choices.
std::string FailingShowRead(const DocNode& root) {
  for (const std::string_view name : RequiredMembers) {
    if (root.Member(name).Kind() == DocKind::Absent) {
      return Enclosed("[", name, "] property not found");
    }
  }
  try {
    static_cast<void>(ReadKeepOpen(root));
    static_cast<void>(ReadNotify(root, {}));
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}

// What is worth a word about a task's text member that is there: "empty" or "not a text: ...";
// the empty text for a text that is not empty.
std::string TextMemberNote(const DocNode& member) {
  if (member.Kind() == DocKind::Text) {
    return member.Text().empty() ? "empty" : "";
  }
  return "not a text: " + ValueText(member) + ", read as " + QuotedText(member.Text());
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The options in effect, as name=JSON pairs; "none" when the task runs as a plain one.
std::string OptionsText(const TaskOptions& options) {
  std::string text;
  const auto add = [&text](std::string_view name, const std::string& value) {
    text.append(text.empty() ? "" : " ").append(name).append("=").append(value);
  };
  if (options.WorkDir) {
    add(WorkDirMember, QuotedText(*options.WorkDir));
  }
  if (options.EnvGiven) {
    std::string env = "{";
    for (const EnvironmentChange& change : options.Env) {
      env.append(env.size() > 1 ? "," : "")
          .append(QuotedText(change.Name))
          .append(":")
          .append(change.Value ? QuotedText(*change.Value) : "null");
    }
    add(EnvMember, env + "}");
  }
  if (options.TimeoutSeconds) {
    add(TimeoutMember, options.TimeoutText);
  }
  // Its size only: it may answer a password prompt.
  if (options.Input) {
    add("input_bytes", std::to_string(options.Input->size()));
  }
  if (options.Shell) {
    add(ShellMember, "true");
  }
  if (options.StopOnFailure) {
    add(StopOnFailureMember, "true");
  }
  return text.empty() ? "none" : text;
}

// What one task's block says besides its four fixed lines.
struct TaskBlock {
  std::vector<std::string> Notes;
  std::vector<std::string> Flags;
};

// Prints each task's block, and keeps the flags and the first task the walk could not start.
class TaskChecker {
 public:
  TaskChecker(std::ostream& out, const DocNode& root) : out_(out), root_(root) {}

  void Check(const DocNode& entry, std::size_t number, std::size_t index) {
    TaskBlock block;
    const DocNode description = entry.Member("description");
    const DocNode command = entry.Member("command");
    for (const auto& [name, member] :
         {std::pair{"description", description}, std::pair{"command", command}}) {
      if (member.Kind() == DocKind::Absent) {
        block.Flags.push_back(
            Enclosed("\"", name, "\" is missing") +
            (entry.IsArray() ? " (the task is an array, which has no members)" : ""));
        // A missing member fails its strict read at the task's start, which ends the walk.
        if (stopNumber_ == 0) {
          stopNumber_ = number;
          stopIndex_ = index;
          stopReason_ = Enclosed("\"", name, "\" is missing");
        }
      } else if (const std::string note = TextMemberNote(member); !note.empty()) {
        block.Notes.push_back(Enclosed("\"", name, "\" is ") + note);
      }
    }
    for (std::size_t i = 0; i < entry.Count() && entry.IsObject(); ++i) {
      const std::string_view name = entry.MemberName(i);
      if (std::none_of(TaskMembers.begin(), TaskMembers.end(), [&](std::string_view known) {
            return EqualsIgnoringAsciiCase(known, name);
          })) {
        const std::string_view nearest = NearestTaskMember(name);
        block.Flags.push_back(
            "unknown member " + QuotedText(name) +
            (nearest.empty() ? "" : Enclosed(" (did you mean \"", nearest, "\"?)")));
      }
    }
    TaskOptionsReading options = ReadTaskOptions(root_, entry);
    for (OptionProblem& problem : options.Problems) {
      block.Flags.push_back(std::move(problem.Text));
    }

    out_ << "Task " << number << ", tasks[" << index << "]\n";
    out_ << "  Description: "
         << (description.Kind() == DocKind::Absent ? "missing" : QuotedText(description.Text()))
         << '\n';
    PrintCommand(block, command, options.Options);
    out_ << "  Options: " << OptionsText(options.Options) << '\n';
    for (const std::string& note : block.Notes) {
      out_ << "  Note: " << note << '\n';
    }
    for (const std::string& flag : block.Flags) {
      out_ << "  Flag: " << flag << '\n';
    }
    flags_ += block.Flags.size();
    if (!block.Flags.empty()) {
      flagged_.push_back(number);
    }
  }

  // The document's defaults, which a wrong one makes a flag of the document's even where
  // every task has its own.
  void CheckDefaults() {
    const TaskOptionsReading defaults = ReadTaskOptions(root_, DocNode());
    out_ << "Defaults: " << OptionsText(defaults.Options) << '\n';
    for (const OptionProblem& problem : defaults.Problems) {
      out_ << "  Flag: " << problem.Text << '\n';
    }
    flags_ += defaults.Problems.size();
    documentFlagged_ = !defaults.Problems.empty();
  }

  std::size_t StopNumber() const { return stopNumber_; }
  bool DocumentFlagged() const { return documentFlagged_; }
  std::size_t StopIndex() const { return stopIndex_; }
  const std::string& StopReason() const { return stopReason_; }
  std::size_t Flags() const { return flags_; }
  const std::vector<std::size_t>& Flagged() const { return flagged_; }

 private:
  void PrintCommand(TaskBlock& block, const DocNode& command, const TaskOptions& options) {
    if (command.Kind() == DocKind::Absent) {
      out_ << "  Program: none\n  Words: none\n";
      return;
    }
    const CommandLook look =
        LookAtCommand(command.Text(), options.Shell, options.WorkDir.value_or(""));
    switch (look.Problem) {
      case CommandLook::LineProblem::Blank:
        block.Flags.emplace_back("the command is empty or blank");
        break;
      case CommandLook::LineProblem::UnclosedQuote:
        block.Flags.emplace_back("the command has an unbalanced quote (or ends in a backslash)");
        break;
      case CommandLook::LineProblem::None:
        break;
    }
    out_ << "  Program: ";
    if (look.Program) {
      out_ << QuotedText(*look.Program) << '\n';
    } else if (look.ProgramName.empty()) {
      out_ << "none\n";
    } else {
      out_ << "not found (" << QuotedText(look.ProgramName) << ")\n";
      block.Flags.push_back("the program " + QuotedText(look.ProgramName) + " is not found");
    }
    out_ << "  Words: ";
    if (!look.Words) {
      out_ << (options.Shell ? "through the shell" : "none") << '\n';
      return;
    }
    for (std::size_t i = 0; i < look.Words->size(); ++i) {
      out_ << (i == 0 ? "" : " ") << QuotedText((*look.Words)[i]);
    }
    out_ << '\n';
  }

  std::ostream& out_;
  const DocNode& root_;
  std::size_t stopNumber_ = 0;  // the task the walk would stop at; 0: none
  std::size_t stopIndex_ = 0;
  std::string stopReason_;
  std::size_t flags_ = 0;
  std::vector<std::size_t> flagged_;
  bool documentFlagged_ = false;
};

std::size_t TaskCount(const DocNode& tasks) {
  std::size_t count = 0;
  for (std::size_t index = 0; index < tasks.Count(); ++index) {
    if (tasks.Item(index).IsTask()) {
      ++count;
    }
  }
  return count;
}

// Prints the items of "tasks" and a block for each task.
void PrintTasks(std::ostream& out, const DocNode& tasks, TaskChecker& checker) {
  out << "Items in \"tasks\": " << tasks.Count() << ", of which tasks: " << TaskCount(tasks)
      << '\n';
  std::size_t number = 0;
  for (std::size_t index = 0; index < tasks.Count(); ++index) {
    const DocNode item = tasks.Item(index);
    if (!item.IsTask()) {
      out << "Passed over: tasks[" << index << "], " << ValueText(item)
          << " (only objects and arrays are tasks)\n";
      continue;
    }
    checker.Check(item, ++number, index);
  }
}

}  // namespace

std::string_view NearestTaskMember(std::string_view name) {
  std::string_view nearest;
  std::size_t best = 3;  // two edits at most: more is no longer a typo
  for (const std::string_view known : TaskMembers) {
    const std::size_t distance = EditDistanceIgnoringCase(name, known);
    if (distance < best && distance < known.size()) {
      best = distance;
      nearest = known;
    }
  }
  return nearest;
}

bool IsCheckRun(std::span<const std::string> arguments) {
  return HasSwitch(arguments, "check");
}

CheckStatus RunDocumentCheck(std::span<const std::string> arguments, std::ostream& out,
                             std::ostream& errors) {
  const DocumentSource source = DocumentSourceOf(arguments);
  TaskDocument doc;
  std::string failure;
  if (!ObtainDocument(source, doc, failure)) {
    WriteErrorLine(errors, failure);
    return CheckNothingRuns;
  }
  if (const std::string unusable = UnusableDocumentLine(source.FileName, doc); !unusable.empty()) {
    WriteErrorLine(errors, unusable);
    return CheckNothingRuns;
  }

  const DocNode root = doc.Root();
  out << "Document: " << (source.Demo ? "the built-in demonstration" : QuotedText(source.FileName))
      << '\n';
  PrintText(out, "Title", root, TitleMember);
  PrintText(out, "Description", root, DescriptionMember);
  PrintCanClose(out, root);
  PrintEndChoices(out, root);
  const DocNode tasks = root.ArrayMember("tasks");
  TaskChecker checker(out, root);
  checker.CheckDefaults();
  if (tasks.IsArray()) {
    PrintTasks(out, tasks, checker);
  } else {
    out << "Items in \"tasks\": none, the document has no \"tasks\" array\n";
  }

  // In the order a start meets them: the window's reads, the task list, the walk.
  std::string nothingRuns = FailingShowRead(root);
  if (nothingRuns.empty() && !tasks.IsArray()) {
    nothingRuns = NoTasksArrayLine(source.FileName);
  }
  if (!nothingRuns.empty()) {
    out << "Result: nothing would run\n";
    WriteErrorLine(errors, nothingRuns);
    return CheckNothingRuns;
  }
  if (checker.StopNumber() != 0) {
    out << "Result: the walk would stop at task " << checker.StopNumber() << ", tasks["
        << checker.StopIndex() << "]: " << checker.StopReason() << "; "
        << Plural(TaskCount(tasks) - checker.StopNumber(), "later task", "later tasks")
        << " would not run\n";
    return CheckWouldStop;
  }
  if (checker.Flags() != 0) {
    out << "Result: " << Plural(checker.Flags(), "flag", "flags") << ", in ";
    std::vector<std::string> places;
    if (checker.DocumentFlagged()) {
      places.emplace_back("the defaults");
    }
    if (!checker.Flagged().empty()) {
      std::string numbers = checker.Flagged().size() == 1 ? "task " : "tasks ";
      for (std::size_t i = 0; i < checker.Flagged().size(); ++i) {
        numbers.append(i == 0 ? "" : ", ").append(std::to_string(checker.Flagged()[i]));
      }
      places.push_back(std::move(numbers));
    }
    out << places.front() << (places.size() > 1 ? " and " + places.back() : "") << '\n';
    return CheckFlagged;
  }
  out << "Result: every task would run\n";
  return CheckWouldRun;
}

}  // namespace velmora
