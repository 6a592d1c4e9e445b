// How the worker runs a task's command; the program's is TaskCommandRunner
// (run/task_command.h), tests give their own.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>

#include "document/task_options.h"
#include "exec/running_children.h"
#include "run/task_output.h"

namespace velmora {

// What the worker hands its runner for one task: the command line and the task's options.
struct TaskCommand {
  std::string CommandLine;
  TaskOptions Options;
  // Where the output goes as it comes, on the threads that read it; null for nowhere.
  const TaskOutput* Output = nullptr;
};

// Runs one task's command and returns its standard output; raises an Exception (or a class
// derived from it) for every failure. Any other std::exception it lets through fails the task
// too, with "Unexpected error: " and its text, and the walk goes on. A function of the command
// line alone serves as well, for a runner that takes no options (the tests' fakes).
class CommandRunner {
 public:
  CommandRunner() = default;
  CommandRunner(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  template <typename Run>
  requires std::invocable<const Run&, const TaskCommand&> CommandRunner(Run run)
      : run_(std::move(run)) {}  // NOLINT(google-explicit-constructor)
  template <typename Run>
  requires(!std::invocable<const Run&, const TaskCommand&> &&
           std::invocable<const Run&, const std::string&>)
      CommandRunner(Run run)  // NOLINT(google-explicit-constructor)
      : run_([run = std::move(run)](const TaskCommand& task) { return run(task.CommandLine); }) {}

  std::string operator()(const TaskCommand& task) const { return run_(task); }
  explicit operator bool() const { return static_cast<bool>(run_); }

 private:
  std::function<std::string(const TaskCommand&)> run_;
};

// How an early end stops what the runner runs (the program's is StopTaskCommands): asks with
// `ask`, ends it by force after the grace or once `hurry` is requested, returns when it has
// ended, and lets no further command start.
using CommandStopper = std::function<void(StopAsk ask, const std::stop_token& hurry)>;

}  // namespace velmora
