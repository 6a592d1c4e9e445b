// TaskWalker: the background thread that walks the task document's "tasks" and runs each
// task's command line with its options (document/task_options.h; a task whose options are
// wrong fails without running), handing an event to the main thread before and after every task and
// once at the end; a task's end and the next task's start travel in one hand-over, so that
// the main thread wakes once per task. It never touches a control: every event goes through
// an IHandOver.
//
// Ownership: TaskWalker::Create makes a suspended worker owned by the caller; Start moves it
// into a detached thread, which frees it when the body ends. The document is shared, so a
// worker that outlives the window still reads valid memory; the hand-over refuses to run
// anything once the window is gone, which ends the walk.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "document/task_document.h"
#include "run/command_runner.h"
#include "run/hand_over.h"
#include "run/task_output.h"

namespace velmora {

class TaskWalker {
 public:
  using TNotifyEvent = std::function<void(TaskWalker& sender)>;

  // A suspended worker: its body runs only once Start is called. Events, CurrentTask, Doc
  // and the two texts start empty.
  static std::unique_ptr<TaskWalker> Create(std::shared_ptr<IHandOver> handOver,
                                            CommandRunner runner);

  // Runs the body on a new detached thread that owns the worker from now on; nobody waits
  // for it. Raises std::system_error when no thread can be made (the worker is then freed).
  static void Start(std::unique_ptr<TaskWalker> worker);

  // The thread body; public so that tests can run a walk in their own thread.
  void Execute();

  TNotifyEvent OnTaskStart;
  TNotifyEvent OnTaskDone;
  TNotifyEvent OnFinished;
  TNotifyEvent OnTaskException;
  DocNode CurrentTask;
  std::shared_ptr<const TaskDocument> Doc;
  std::string LastError;
  std::string LastOutput;
  // The error of the last failure, for a handler that wants more than its message (an
  // exit-code error's code and output); set with LastError.
  std::exception_ptr LastFailure;
  // Sees each task's output as it comes, on the threads that read it, while the runner runs
  // (handed to it as the task's Output); its sink may be empty.
  TaskOutput Output;
  // Whether the last walk went through the whole list (no error ended it); read by the
  // finished handler.
  bool WalkCompleted = false;
  // Whether the walk ends at the task that failed last, which has "stoponfailure": set before
  // its exception handler runs; no later task runs, and the walk counts as completed.
  bool StoppedOnFailure = false;

  // Only Create can make one (the key is private); use Create.
  class Key {
    friend class TaskWalker;
    Key() = default;
  };
  TaskWalker(Key key, std::shared_ptr<IHandOver> handOver, CommandRunner runner);
  TaskWalker(const TaskWalker&) = delete;
  TaskWalker& operator=(const TaskWalker&) = delete;
  ~TaskWalker() = default;

 private:
  void DoTaskStart();
  void DoTaskDone();
  void DoFinished();
  void DoTaskException();
  using EndEvent = void (TaskWalker::*)();

  // Hands one of the Do* operations to the main thread; the event is tested there.
  void Synchronize(void (TaskWalker::*operation)());
  void Walk();
  // Makes `task` the current one and hands its start over, together with `ended`, the end
  // event of the task before (none for the first).
  void StartTask(const DocNode& task, EndEvent ended);
  // Hands `ended` over, followed in the same hand-over by the start of `next` when there is
  // one. A failing done handler is its task's failure: DoTaskException is handed over and the
  // result is false, the start still to be made. Any other error, and HandOverClosed, is
  // raised again.
  bool HandOverEnd(EndEvent ended, const DocNode* next);
  // Records a task's failure for the exception handler; called inside the handler that
  // caught `error`.
  void RecordFailure(const std::exception& error, std::string message);
  // RecordFailure, then hands DoTaskException over.
  void TaskFailed(const std::exception& error, std::string message);

  std::shared_ptr<IHandOver> handOver_;
  CommandRunner runner_;
};

}  // namespace velmora
