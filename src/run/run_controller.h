// RunController: what the progress window does, apart from drawing. The toolkit's form forwards
// its events (create, show, close query, key-down) here and draws what this class asks for
// through IProgressView (run/progress_view.h); the worker's four events arrive here one at a time
// with everything else, through the hand-over.
//
// A caller that serialises the worker's events itself (the console runs and the windows, with
// a LockedHandOver) gives the hand-over. Without one, the worker reaches the main thread through
// a QueuedHandOver that this class owns: the caller supplies only the wake-up and calls
// RunHandOver when woken. The hand-over is closed as soon as a close is allowed, on Terminate and
// in the destructor, so a worker still running after the window has gone never reaches it.
//
// The document is shared with the worker so that a worker still running after the window is
// gone never reads released memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/end_choices.h"
#include "document/task_document.h"
#include "exec/running_children.h"
#include "report/run_report.h"
#include "run/command_runner.h"
#include "run/output_spool.h"
#include "run/progress_view.h"
#include "run/queued_hand_over.h"
#include "run/run_estimate.h"
#include "run/run_summary.h"
#include "run/task_walker.h"

namespace velmora {

// How the controller gets its parts; every member must be set unless it says otherwise.
struct RunControllerParts {
  IProgressView* View = nullptr;
  IErrorBox* ErrorBox = nullptr;
  // Asks the main thread to call RunHandOver soon (for instance by a queued call); called from
  // any thread, never after the hand-over has closed, so its receiver may go with RunController.
  // Not used, and may be empty, when HandOver is given.
  std::function<void()> WakeMainThread;
  CommandRunner Runner;
  std::vector<std::string> Arguments;   // the process's arguments, [0] the program
  std::ostream* ErrorOutput = nullptr;  // where document problems and refusals are reported
  // How an allowed early end stops the task that runs. Optional: without it an early end
  // closes at once and stops nothing.
  CommandStopper StopCommands;
  // The clock of the elapsed time and the estimate. Optional: the steady clock by default.
  SteadyClockNow Clock;
  // Optional: the hand-over the worker's events take instead of one through WakeMainThread.
  // Its receiver makes them run one at a time with everything else it calls here.
  std::shared_ptr<IHandOver> HandOver;
};

// The current-task label while an early end stops the running task.
inline constexpr std::string_view StoppingCaption = "Stopping the running task\u2026";

class RunController {
 public:
  explicit RunController(RunControllerParts parts);
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;
  ~RunController();

  void FormCreate();
  // Raises what the document's strict reads raise; Show() is the guarded form.
  void FormShow();
  // True when the window may close; the hand-over is closed then, as the window goes. An
  // allowed close while a task runs first stops it (StopCommands, asking as a termination
  // does): the answer is false until the task has ended, when the controller asks for the close
  // again; a close meanwhile ends the task by force at once.
  bool FormCloseQuery();
  void FormKeyDown(ShiftState shift);

  // FormShow the first time only, with its error shown in the error box (and printed on the
  // error output, for a run that nobody watches).
  void Show();

  // The user's interrupt (Ctrl+C in the terminal): a close request like the window's own.
  // Refused with one line on the error output while the document forbids closing; allowed,
  // it closes the window and ends the program, also from inside the error box. A task that
  // runs is stopped first, as by a close, but asked with the interrupt.
  void Interrupt();
  // Whether an early end is stopping the running task.
  bool Stopping() const { return stopState_ == StopState::Stopping; }
  // Whether a task has started and its end has not come yet.
  bool TaskRunning() const { return taskRunning_; }
  // A request to end from outside (SIGTERM, SIGHUP): the hand-over is closed so that no
  // further task starts, the program ends, and its exit status is 128 + `signalNumber`.
  // Stopping the command that runs is the caller's part.
  void Terminate(int signalNumber);

  // Main thread, when WakeMainThread has asked for it: runs the worker's waiting events. Does
  // nothing with a hand-over given in the parts.
  void RunHandOver();

  // The program's exit status once the window has closed (base/exit_status.h).
  int ExitStatus() const;
  RunOutcome Outcome() const;
  // The record of the run when the arguments ask for a report (--report=FILE), else null.
  const RunReport* Report() const { return report_ ? &*report_ : nullptr; }
  // The run's elapsed time and the estimate of the time left, while a task runs; nothing
  // otherwise (before the first task, between two, after the last).
  std::optional<RunTimes> Times() const;
  bool MayClose() const { return mayClose_; }
  bool DemoMode() const { return demoMode_; }

 private:
  void WorkerTaskStart(TaskWalker& sender);
  void WorkerTaskDone(TaskWalker& sender);
  void WorkerFinished(TaskWalker& sender);
  void WorkerTaskException(TaskWalker& sender);
  // A piece of the running task's output, as it comes (from the threads that read it, through
  // the hand-over): to the view in the live mode, the error stream to the report.
  void WorkerTaskOutput(OutputStream stream, std::string_view bytes);
  // Taps the worker's output: to the spool, to the view in the live mode, the error stream to
  // the report; the runner then holds only what the report keeps of each stream.
  void TapTaskOutput();
  // The task's output after "With result command:": from the spool, or the runner's text.
  void AppendTaskOutput(std::string& output);
  // The size of the task's whole output where the spool has it (the runner's text is then
  // its end only).
  std::optional<std::uint64_t> SpooledBytes() const;
  void ShowTaskStart(const TaskWalker& sender);
  // Starts the estimate of the walk of the document's tasks, with the earlier run's report
  // when one is given and can be read (one line on the error output when it cannot).
  void StartEstimate(const DocNode& tasks);
  void TaskEnded();
  // One "velmora: " line on the error output.
  void WriteErrorLine(std::string_view text);
  // An allowed early end: true when the window may go now, false when the task that runs is
  // being stopped first (the answer of a later close, once it has ended).
  bool EndEarly(StopAsk ask);
  // The stopped task's end (its event, or the stop's own end): the window goes now.
  void StopEnded();
  RunEnd EndOfRun(bool completed, bool notify) const;

  RunControllerParts parts_;
  IProgressView& view_;
  std::shared_ptr<QueuedHandOver> queued_;  // unless the parts give the hand-over
  std::shared_ptr<IHandOver> handOver_;
  std::shared_ptr<TaskDocument> doc_;
  bool mayClose_ = true;
  bool demoMode_ = false;
  bool live_ = false;  // the tasks' output shows as it comes
  // The running task's output for the log at its end, or, where the live mode shows it or the
  // view keeps none, its size only; written by the output's reader, read once the command has
  // ended.
  std::shared_ptr<OutputSpool> spool_;
  std::unique_ptr<TaskWalker> worker_;  // until started; the thread owns it from then on
  std::string documentName_;            // the file the document came from, once it has loaded
  std::optional<RunReport> report_;
  std::optional<RunEstimate> estimate_;  // from FormShow, once the document is usable

  // Where the run has got to. Show moves it on from Created, once.
  enum class RunPhase : std::uint8_t {
    Created,      // not shown yet
    Showing,      // FormShow, before the document is found usable
    NoDocument,   // no usable document: nothing runs
    Running,      // the document is usable: its members are read, the worker starts and walks
    SetupFailed,  // reading those members or starting the worker failed: nothing runs
    Completed,    // the walk went through the whole list
    Stopped,      // an error ended the walk early
  };
  bool DocumentUsable() const;

  RunPhase phase_ = RunPhase::Created;
  bool noTasksArray_ = false;
  // A task with "stoponfailure" failed and ended the walk (the outcome says so).
  bool stoppedOnFailure_ = false;
  bool inErrorBox_ = false;
  bool endedFromErrorBox_ = false;
  bool interrupted_ = false;
  int terminatedBy_ = 0;
  bool taskRunning_ = false;  // between a task's start and its end event
  TaskCounts counts_;
  std::string title_;
  KeepOpen keepOpen_ = KeepOpen::Never;
  bool notify_ = false;

  enum class StopState : std::uint8_t { None, Stopping, Stopped };
  StopState stopState_ = StopState::None;
  std::stop_source hurry_;  // a second early end, or the controller going away, while stopping
  // Dismisses the stopper's wait for the stopped task's end. A mutex and condition variable,
  // not std::jthread's stop callbacks: MinGW's libstdc++ 12 makes a callback's removal wait on
  // a semaphore that can miss its wake-up, and an early end then hung the program's end.
  struct StopperWait {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Dismissed = false;
  };
  StopperWait stopperWait_;
  // Runs StopCommands; hurried, dismissed and joined in the destructor.
  std::thread stopper_;
};

}  // namespace velmora
