// A task's options besides its "description" and "command": the folder it starts in, changes
// to its environment, its time limit, its standard input, the shell, and whether its failure
// ends the run. Each may also stand at the top level of the document as the default of every
// task; a task's own member wins (for "env", name by name: the document's changes come first,
// the task's after them). Names are matched ignoring ASCII case, as every member is. Without
// any of them a task runs as it always has: directly, in the program's folder, with its
// environment, for at most an hour, with no input.
//
// Reading checks each value; a wrong one is a problem that names its member, and a task with
// a problem does not run (the walker fails it with the first problem's text; --check lists
// them all).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/task_document.h"
#include "exec/child_process.h"

namespace velmora {

inline constexpr std::string_view WorkDirMember = "workdir";
inline constexpr std::string_view EnvMember = "env";
inline constexpr std::string_view TimeoutMember = "timeout";
inline constexpr std::string_view InputMember = "input";
inline constexpr std::string_view ShellMember = "shell";
inline constexpr std::string_view StopOnFailureMember = "stoponfailure";

// Every member a task entry may have, the two it must have first.
inline constexpr std::array<std::string_view, 8> TaskMembers{
    "description", "command",   WorkDirMember, EnvMember,
    TimeoutMember, InputMember, ShellMember,   StopOnFailureMember};

struct TaskOptions {
  // The folder the command starts in; none: the program's current folder.
  std::optional<std::string> WorkDir;
  // Applied in order to the program's environment (a change without a value removes the name).
  EnvironmentChanges Env;
  // Whether "env" was given at all (an empty object is given, and changes nothing).
  bool EnvGiven = false;
  // The time limit in seconds, as given; none: one hour.
  std::optional<double> TimeoutSeconds;
  // Its text as the document writes the number ("10", "0.5"), for the time-out's message.
  std::string TimeoutText;
  // The command's standard input; none: an empty input, closed at once.
  std::optional<std::string> Input;
  bool Shell = false;
  bool StopOnFailure = false;

  // The limit in milliseconds: one hour without one of the task's own; at least 1, and a
  // far-off one held at about 285 thousand years.
  std::int64_t TimeoutMs() const;
  // "timed out after N s", empty without a limit of the task's own.
  std::string TimeoutMessage() const;
};

struct OptionProblem {
  std::string_view Member;
  // The whole line, naming the member: "\"timeout\" must be a number of seconds greater than
  // 0, not the text \"ten\"".
  std::string Text;
};

struct TaskOptionsReading {
  TaskOptions Options;
  std::vector<OptionProblem> Problems;
};

// The effective options of `entry` with the defaults of `root` (the document's top level).
// "workdir" must name a folder that exists now.
TaskOptionsReading ReadTaskOptions(const DocNode& root, const DocNode& entry);

}  // namespace velmora
