#include "run/task_walker.h"

#include <string>
#include <thread>
#include <utility>

#include "base/errors.h"
#include "logging/log_setup.h"
#include "run/task_output.h"

namespace velmora {

std::unique_ptr<TaskWalker> TaskWalker::Create(std::shared_ptr<IHandOver> handOver,
                                               CommandRunner runner) {
  if (!handOver || !runner) {
    throw Exception("TaskWalker needs a hand-over and a command runner");
  }
  return std::make_unique<TaskWalker>(Key(), std::move(handOver), std::move(runner));
}

TaskWalker::TaskWalker(Key /*key*/, std::shared_ptr<IHandOver> handOver, CommandRunner runner)
    : handOver_(std::move(handOver)), runner_(std::move(runner)) {}

void TaskWalker::Start(std::unique_ptr<TaskWalker> worker) {
  if (!worker) {
    throw Exception("no worker to start");
  }
  std::thread([owned = std::move(worker)] { owned->Execute(); }).detach();
}

void TaskWalker::DoTaskStart() {
  if (OnTaskStart) {
    OnTaskStart(*this);
  }
}

void TaskWalker::DoTaskDone() {
  if (OnTaskDone) {
    OnTaskDone(*this);
  }
}

void TaskWalker::DoFinished() {
  if (OnFinished) {
    OnFinished(*this);
  }
}

void TaskWalker::DoTaskException() {
  if (OnTaskException) {
    OnTaskException(*this);
  }
}

void TaskWalker::Synchronize(void (TaskWalker::*operation)()) {
  handOver_->Run([this, operation] { (this->*operation)(); });
}

namespace {

// A task's failure as the log shows it: the message of one of the program's own errors; any
// other fault below the runner (memory, a library) is the task's failure too, not the run's
// end, and says so.
std::string FailureText(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) {
    return own->Message();
  }
  const std::string what = error.what();
  return what.empty() ? "Unexpected error" : "Unexpected error: " + what;
}

}  // namespace

void TaskWalker::Walk() {
  const DocNode root = Doc ? Doc->Root() : DocNode();
  const DocNode tasks = root.ArrayMember("tasks");
  const std::size_t count = tasks.Count();
  // The end event of the task before, still to be handed over: it goes with the next start.
  EndEvent ended = nullptr;
  for (std::size_t index = 0; index < count; ++index) {
    const DocNode entry = tasks.Item(index);
    if (!entry.IsTask()) {
      continue;
    }
    // Outside the task's own error handler: a failing start handler ends the walk.
    StartTask(entry, std::exchange(ended, nullptr));
    bool stopsTheRun = false;
    try {
      TaskCommand task{CurrentTask.ReadText("command"), {}, Output.OnOutput ? &Output : nullptr};
      TaskOptionsReading options = ReadTaskOptions(root, CurrentTask);
      stopsTheRun = options.Options.StopOnFailure;
      if (!options.Problems.empty()) {
        throw Exception(options.Problems.front().Text);
      }
      task.Options = std::move(options.Options);
      LastOutput = runner_(task);
      ended = &TaskWalker::DoTaskDone;
    } catch (const HandOverClosed&) {
      throw;  // the window is gone: the walk ends, this is no failure of the task
    } catch (const std::exception& error) {
      RecordFailure(error, FailureText(error));
      ended = &TaskWalker::DoTaskException;
      if (stopsTheRun) {
        StoppedOnFailure = true;
        break;
      }
    }
  }
  if (ended != nullptr) {
    HandOverEnd(ended, nullptr);
  }
}

void TaskWalker::StartTask(const DocNode& task, EndEvent ended) {
  if (ended != nullptr && HandOverEnd(ended, &task)) {
    return;
  }
  CurrentTask = task;
  Synchronize(&TaskWalker::DoTaskStart);
}

bool TaskWalker::HandOverEnd(EndEvent ended, const DocNode* next) {
  // One wake-up of the main thread for both events; the handlers run one after the other as
  // two hand-overs would run them, each seeing its own task.
  bool endRan = false;
  try {
    handOver_->Run([&] {
      (this->*ended)();
      endRan = true;
      if (next != nullptr) {
        CurrentTask = *next;
        DoTaskStart();
      }
    });
    return true;
  } catch (const HandOverClosed&) {
    throw;
  } catch (const std::exception& error) {
    if (endRan || ended != &TaskWalker::DoTaskDone) {
      throw;
    }
    TaskFailed(error, FailureText(error));
  }
  return false;
}

void TaskWalker::RecordFailure(const std::exception& error, std::string message) {
  LogCaughtException(error, "worker task");
  LastError = std::move(message);
  LastFailure = std::current_exception();
  LastOutput.clear();
}

void TaskWalker::TaskFailed(const std::exception& error, std::string message) {
  RecordFailure(error, std::move(message));
  Synchronize(&TaskWalker::DoTaskException);
}

void TaskWalker::Execute() {
  WalkCompleted = false;
  StoppedOnFailure = false;
  bool windowGone = false;
  try {
    Walk();
    WalkCompleted = true;
  } catch (const HandOverClosed&) {
    windowGone = true;
  } catch (const std::exception& error) {
    LogCaughtException(error, "worker walk");
  } catch (...) {
    // Anything else ending the walk is dropped as well.
  }
  if (windowGone) {
    return;
  }
  try {
    Synchronize(&TaskWalker::DoFinished);
  } catch (const HandOverClosed&) {
    // The window went away meanwhile; there is nobody left to tell.
  } catch (const std::exception& error) {
    LogCaughtException(error, "worker finished");
  } catch (...) {
  }
}

}  // namespace velmora
