#include "document/document_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "base/error_line.h"
#include "document/document_source.h"
#include "document/task_document.h"
#include "document/value_text.h"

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
  out << Quoted(member.Text());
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

// The error of the first of the window's strict reads that would fail.
std::string FailingShowRead(const DocNode& root) {
  for (const std::string_view name : RequiredMembers) {
    if (root.Member(name).Kind() == DocKind::Absent) {
      return Enclosed("[", name, "] property not found");
    }
  }
  return {};
}

// What is wrong with a task's member: "missing", "empty" or "not a text: ..."; the empty text
// for a text that is not empty.
std::string MemberProblem(const DocNode& entry, std::string_view name) {
  const DocNode member = entry.Member(name);
  switch (member.Kind()) {
    case DocKind::Absent:
      return entry.IsArray() ? "missing (the task is an array, which has no members)" : "missing";
    case DocKind::Text:
      return member.Text().empty() ? "empty" : "";
    default:
      break;
  }
  return "not a text: " + ValueText(member) + ", read as " + Quoted(member.Text());
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

struct WalkStop {
  std::size_t Number = 0;  // the task the walk would stop at; 0: none
  std::size_t Index = 0;
  std::string Reason;
};

// Prints the items of "tasks" that need a word and returns where the walk would stop.
WalkStop PrintTasks(std::ostream& out, const DocNode& tasks) {
  std::size_t taskCount = 0;
  for (std::size_t index = 0; index < tasks.Count(); ++index) {
    if (tasks.Item(index).IsTask()) {
      ++taskCount;
    }
  }
  out << "Items in \"tasks\": " << tasks.Count() << ", of which tasks: " << taskCount << '\n';
  WalkStop stop;
  std::size_t number = 0;
  for (std::size_t index = 0; index < tasks.Count(); ++index) {
    const DocNode item = tasks.Item(index);
    const std::string place = "tasks[" + std::to_string(index) + "]";
    if (!item.IsTask()) {
      out << "Passed over: " << place << ", " << ValueText(item)
          << " (only objects and arrays are tasks)\n";
      continue;
    }
    ++number;
    for (const char* name : {"description", "command"}) {
      const std::string problem = MemberProblem(item, name);
      if (problem.empty()) {
        continue;
      }
      out << "Task " << number << ", " << place << ": \"" << name << "\" is " << problem << '\n';
      // A missing member fails its strict read at the task's start, which ends the walk.
      if (stop.Number == 0 && item.Member(name).Kind() == DocKind::Absent) {
        stop = {number, index, Enclosed("\"", name, "\" is missing")};
      }
    }
  }
  if (stop.Number != 0) {
    stop.Reason +=
        "; " + Plural(taskCount - stop.Number, "later task", "later tasks") + " would not run";
  }
  return stop;
}

}  // namespace

bool IsCheckRun(std::span<const std::string> arguments) {
  return arguments.size() > 1 &&
         std::find(arguments.begin() + 1, arguments.end(), "--check") != arguments.end();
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
  out << "Document: " << (source.Demo ? "the built-in demonstration" : Quoted(source.FileName))
      << '\n';
  PrintText(out, "Title", root, TitleMember);
  PrintText(out, "Description", root, DescriptionMember);
  PrintCanClose(out, root);
  const DocNode tasks = root.ArrayMember("tasks");
  WalkStop stop;
  if (tasks.IsArray()) {
    stop = PrintTasks(out, tasks);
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
  if (stop.Number != 0) {
    out << "Result: the walk would stop at task " << stop.Number << ", tasks[" << stop.Index
        << "]: " << stop.Reason << '\n';
    return CheckWouldStop;
  }
  out << "Result: every task would run\n";
  return CheckWouldRun;
}

}  // namespace velmora
