#include "run/run_controller.h"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "base/error_line.h"
#include "base/errors.h"
#include "base/exit_status.h"
#include "document/document_source.h"
#include "document/end_choices.h"
#include "document/live_mode.h"
#include "exec/run_command.h"
#include "logging/log_setup.h"
#include "run/task_log_lines.h"

namespace velmora {
namespace {

constexpr int DemoPauseMs = 1000;
// A line of a task's output longer than this goes to the log in parts.
constexpr std::size_t LongestLogLine = std::size_t{4} << 20U;
constexpr int DesignProgressMax = 20;
// How long the stopped task's end may take to come from the worker once its command has
// ended: RunCommand gives the pipes PipeDrainLimit, then hands the end over.
constexpr auto StopSettle = std::chrono::milliseconds(PipeDrainLimit + 1000);

// A failure as the live mode logs it: an exit code's message without the standard error that
// ends it, which has shown already.
std::string LiveFailureText(const TaskWalker& sender) {
  if (sender.LastFailure) {
    try {
      std::rethrow_exception(sender.LastFailure);
    } catch (const EExitCode& error) {
      std::string text = FormatOSErrorMessage(error.Code(), error.SystemText());
      // Without a system text the line ends at the code, not with an empty line after it.
      if (error.SystemText().empty() && text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
      }
      return text;
    } catch (...) {
    }
  }
  return sender.LastError;
}

int ClampToInt(std::size_t value) {
  constexpr auto Max = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(value < Max ? value : Max);
}

RunControllerParts Checked(RunControllerParts parts) {
  if (parts.View == nullptr || parts.ErrorBox == nullptr ||
      (!parts.WakeMainThread && !parts.HandOver) || !parts.Runner || parts.ErrorOutput == nullptr) {
    throw Exception("RunController needs every one of its parts");
  }
  return parts;
}

}  // namespace

RunController::RunController(RunControllerParts parts)
    : parts_(Checked(std::move(parts))),
      view_(*parts_.View),
      queued_(parts_.HandOver ? nullptr : std::make_shared<QueuedHandOver>(parts_.WakeMainThread)),
      handOver_(parts_.HandOver ? parts_.HandOver : queued_) {}

RunController::~RunController() {
  handOver_->Close();
  if (stopper_.joinable()) {
    hurry_.request_stop();
    {
      const std::lock_guard lock(stopperWait_.Mutex);
      stopperWait_.Dismissed = true;
    }
    stopperWait_.Changed.notify_all();
    stopper_.join();
  }
}

void RunController::RunHandOver() {
  if (queued_) {
    queued_->RunPending();
  }
}

void RunController::FormCreate() {
  doc_ = std::make_shared<TaskDocument>();
  mayClose_ = true;
  demoMode_ = velmora::DemoMode(parts_.Arguments);
  view_.ClearLog();
  view_.SetCaption("");
  view_.SetMainCaption("");
  view_.SetCurrentTaskCaption("");
  view_.SetProgressMin(0);
  view_.SetProgressPosition(0);
  view_.SetProgressMax(DesignProgressMax);

  worker_ = TaskWalker::Create(handOver_, parts_.Runner);
  worker_->OnTaskStart = [this](TaskWalker& sender) { WorkerTaskStart(sender); };
  worker_->OnTaskDone = [this](TaskWalker& sender) { WorkerTaskDone(sender); };
  worker_->OnFinished = [this](TaskWalker& sender) { WorkerFinished(sender); };
  worker_->OnTaskException = [this](TaskWalker& sender) { WorkerTaskException(sender); };

  const DocumentSource source = DocumentSourceOf(parts_.Arguments);
  if (const std::optional<std::string> reportFile = ReportFileOption(parts_.Arguments)) {
    report_.emplace(*reportFile);
    report_->SetDocument(source.FileName, source.Demo, doc_);
  }
  std::string failure;
  if (ObtainDocument(source, *doc_, failure)) {
    if (!source.Demo) {
      documentName_ = source.FileName;
    }
    worker_->Doc = doc_;
    return;
  }
  WriteErrorLine(failure);
  view_.RequestClose();
}

void RunController::FormShow() {
  view_.ClearLog();
  if (!doc_ || !doc_->IsUsable()) {
    phase_ = RunPhase::NoDocument;
    // A failed load has been reported already.
    if (doc_ && !documentName_.empty()) {
      WriteErrorLine(UnusableDocumentLine(documentName_, *doc_));
    }
    view_.RequestClose();
    return;
  }
  phase_ = RunPhase::Running;
  title_ = doc_->ReadText(TitleMember);
  view_.SetCaption(title_);
  view_.SetMainCaption(doc_->ReadText(DescriptionMember));
  const bool mayClose = doc_->ReadBoolean(CanCloseMember);
  // Read before the may-close flag is set: a refused value leaves the window closable.
  keepOpen_ = ReadKeepOpen(doc_->Root());
  notify_ = ReadNotify(doc_->Root(), parts_.Arguments);
  mayClose_ = mayClose;
  const DocNode tasks = doc_->ArrayMember("tasks");
  view_.SetProgressMax(ClampToInt(tasks.Count()));
  // The run goes on (and does nothing), but a misspelt member must not look like success.
  if (!tasks.IsArray()) {
    noTasksArray_ = true;
    WriteErrorLine(NoTasksArrayLine(documentName_));
  }
  StartEstimate(tasks);
  live_ = LiveModeAsked(parts_.Arguments, *doc_);
  TapTaskOutput();
  TaskWalker::Start(std::move(worker_));
}

void RunController::TapTaskOutput() {
  // In the live mode, and for a view that shows no output, the spool only counts.
  spool_ = std::make_shared<OutputSpool>(live_ ? 0 : view_.OutputKept());
  worker_->Output.KeptBytes = ReportTextLimit + 4;
  // Only the live mode and the report's standard error take the lock: the spool is the
  // output's reader's alone until the command has ended.
  worker_->Output.OnOutput = [this, handOver = handOver_, live = live_,
                              report = report_.has_value(),
                              spool = spool_](OutputStream stream, std::string_view bytes) {
    if (spool && stream == OutputStream::Output) {
      spool->Append(bytes);
    }
    if (live || (report && stream == OutputStream::Error)) {
      // HandOverClosed, once the window has gone, ends the tap: the reader drops it.
      handOver->Run([&] { WorkerTaskOutput(stream, bytes); });
    }
  };
}

void RunController::AppendTaskOutput(std::string& output) {
  if (spool_ && spool_->Size() > 0 && view_.OutputKept() > 0) {
    AppendInLines(*spool_, LongestLogLine,
                  [this](std::string line) { view_.AppendLog(std::move(line)); });
    spool_->Clear();
  } else {
    // Handed over, not copied: an output of many megabytes would otherwise be held twice.
    view_.AppendLog(std::move(output));
  }
}

std::optional<std::uint64_t> RunController::SpooledBytes() const {
  if (spool_ && spool_->Size() > 0) {
    return spool_->Size();
  }
  return std::nullopt;
}

void RunController::WorkerTaskOutput(OutputStream stream, std::string_view bytes) {
  if (!taskRunning_) {
    return;
  }
  if (report_ && stream == OutputStream::Error) {
    report_->TaskWroteError(bytes);
  }
  if (live_) {
    view_.AppendLiveOutput(stream, bytes);
  }
}

void RunController::StartEstimate(const DocNode& tasks) {
  std::vector<EarlierTask> earlier;
  if (const std::optional<std::string> file = EstimateFromOption(parts_.Arguments)) {
    try {
      earlier = ReadEarlierReport(*file);
    } catch (const Exception& error) {
      WriteErrorLine(error.Message() + "; estimating without it");
    }
  }
  std::vector<TaskKey> keys;
  for (std::size_t i = 0; i < tasks.Count(); ++i) {
    // The worker passes over the items that are not tasks. Their texts serve only to match
    // an earlier run's tasks.
    if (const DocNode item = tasks.Item(i); item.IsTask()) {
      keys.push_back(earlier.empty()
                         ? TaskKey{}
                         : TaskKey{item.FindText("description"), item.FindText("command")});
    }
  }
  counts_.Tasks = keys.size();
  SteadyClockNow clock = parts_.Clock;
  if (!clock) {
    clock = [] { return std::chrono::steady_clock::now(); };
  }
  estimate_.emplace(keys, earlier, std::move(clock));
}

void RunController::TaskEnded() {
  taskRunning_ = false;
  if (estimate_) {
    estimate_->TaskEnded();
  }
}

std::optional<RunTimes> RunController::Times() const {
  if (!taskRunning_ || !estimate_ || stopState_ != StopState::None) {
    return std::nullopt;
  }
  return estimate_->Times();
}

void RunController::Show() {
  if (phase_ != RunPhase::Created) {
    return;
  }
  phase_ = RunPhase::Showing;
  try {
    FormShow();
  } catch (const std::exception& error) {
    LogCaughtException(error, "window show");
    // Failing before the document was found usable leaves it as unusable as a refused one.
    phase_ = DocumentUsable() ? RunPhase::SetupFailed : RunPhase::NoDocument;
    WriteErrorLine(error.what());
    inErrorBox_ = true;
    const bool ignore = parts_.ErrorBox->IgnoreError(error.what());
    inErrorBox_ = false;
    if (!ignore) {
      endedFromErrorBox_ = true;
      view_.EndProgram();
    }
  }
}

void RunController::Interrupt() {
  if (!mayClose_) {
    WriteErrorLine("not interrupted: the task document does not allow closing before the end");
    return;
  }
  interrupted_ = true;
  // The window cannot be closed while the error box waits: the interrupt is its choice to end.
  if (inErrorBox_) {
    parts_.ErrorBox->Dismiss();
    return;
  }
  if (EndEarly(StopAsk::Interrupt)) {
    view_.RequestClose();
  }
}

bool RunController::EndEarly(StopAsk ask) {
  if (stopState_ == StopState::Stopping) {
    hurry_.request_stop();
    return false;
  }
  if (stopState_ == StopState::Stopped || !taskRunning_ || !parts_.StopCommands ||
      terminatedBy_ != 0) {
    handOver_->Close();
    return true;
  }
  stopState_ = StopState::Stopping;
  view_.SetCurrentTaskCaption(std::string(StoppingCaption));
  const auto stop = [stop = parts_.StopCommands, ask](const std::stop_token& hurry) noexcept {
    try {
      stop(ask, hurry);
    } catch (const std::exception& error) {
      LogCaughtException(error, "stopping the running task");
    } catch (...) {
    }
  };
  try {
    stopper_ = std::thread([this, stop, handOver = handOver_, hurry = hurry_.get_token()] {
      stop(hurry);
      // The worker's end of the task, with its output, is the one to wait for; this one ends
      // a stop whose task never hands its end over.
      {
        std::unique_lock lock(stopperWait_.Mutex);
        if (stopperWait_.Changed.wait_for(lock, StopSettle,
                                          [this] { return stopperWait_.Dismissed; })) {
          return;
        }
      }
      try {
        handOver->Run([this] { StopEnded(); });
      } catch (const HandOverClosed&) {
        // Ended already, or the controller is going away.
      }
    });
  } catch (const std::system_error& error) {
    // No thread for the wait: the task is ended at once.
    LogCaughtException(error, "stopping the running task");
    std::stop_source now;
    now.request_stop();
    stop(now.get_token());
    stopState_ = StopState::Stopped;
    handOver_->Close();
    return true;
  }
  return false;
}

RunEnd RunController::EndOfRun(bool completed, bool notify) const {
  return RunEnd{.Title = title_,
                .Counts = counts_,
                .Elapsed = estimate_ ? estimate_->Times().Elapsed : std::chrono::milliseconds(0),
                .Completed = completed,
                .Notify = notify};
}

void RunController::StopEnded() {
  if (stopState_ != StopState::Stopping) {
    return;
  }
  stopState_ = StopState::Stopped;
  if (taskRunning_) {
    ++counts_.Stopped;
  }
  taskRunning_ = false;
  // The user asked for this end and sees it: no notification.
  view_.ShowRunEnd(EndOfRun(false, false));
  handOver_->Close();
  mayClose_ = true;
  view_.RequestClose();
}

void RunController::Terminate(int signalNumber) {
  if (terminatedBy_ != 0) {
    return;
  }
  terminatedBy_ = signalNumber;
  mayClose_ = true;
  handOver_->Close();
  if (inErrorBox_) {
    parts_.ErrorBox->Dismiss();
  }
  view_.EndProgram();
}

void RunController::WriteErrorLine(std::string_view text) {
  velmora::WriteErrorLine(*parts_.ErrorOutput, text);
}

bool RunController::FormCloseQuery() {
  if (!mayClose_) {
    return false;
  }
  return EndEarly(StopAsk::Terminate);
}

void RunController::FormKeyDown(ShiftState shift) {
  constexpr ShiftState Chord = ShiftKey::Shift | ShiftKey::Ctrl;
  view_.SetLogVisible(shift == Chord && !view_.LogVisible());
}

void RunController::WorkerTaskStart(TaskWalker& sender) {
  // No task starts once an early end has begun.
  if (stopState_ != StopState::None) {
    throw HandOverClosed();
  }
  taskRunning_ = true;
  if (spool_) {
    spool_->Clear();
  }
  if (estimate_) {
    estimate_->TaskStarted();
  }
  if (!report_) {
    ShowTaskStart(sender);
    return;
  }
  report_->TaskStarted(sender.CurrentTask);
  try {
    ShowTaskStart(sender);
  } catch (const std::exception& error) {
    // The walk ends here; the report says at which task and why.
    report_->TaskFailed(error.what(), std::current_exception());
    throw;
  }
}

void RunController::ShowTaskStart(const TaskWalker& sender) {
  view_.SetCurrentTaskCaption(sender.CurrentTask.ReadText("description"));
  view_.SetProgressPosition(view_.ProgressPosition() + 1);
  view_.AppendLog(std::string(TaskBannerLine));
  view_.AppendLog(
      TaskNumberLine(view_.ProgressPosition(), sender.CurrentTask.ReadText("description")));
  view_.AppendLog(TaskCommandLine(sender.CurrentTask.ReadText("command")));
}

void RunController::WorkerTaskDone(TaskWalker& sender) {
  TaskEnded();
  if (live_) {
    view_.EndLiveOutput();
  }
  if (stopState_ == StopState::Stopping) {
    if (report_) {
      report_->TaskInterrupted(sender.LastOutput, nullptr, SpooledBytes());
    }
    ++counts_.Stopped;
    StopEnded();
    return;
  }
  if (report_) {
    report_->TaskSucceeded(sender.LastOutput, SpooledBytes());
  }
  view_.AppendLog(std::string(TaskDoneLine));
  // The live mode has shown the output already.
  if (!live_) {
    view_.AppendLog(std::string(TaskResultHeaderLine));
    AppendTaskOutput(sender.LastOutput);
  }
  sender.LastOutput.clear();
  if (demoMode_) {
    view_.Pause(DemoPauseMs);
  }
  // Last: a failure above is the task's, which the exception's handler counts.
  ++counts_.Succeeded;
}

void RunController::WorkerTaskException(TaskWalker& sender) {
  TaskEnded();
  if (live_) {
    view_.EndLiveOutput();
  }
  if (stopState_ == StopState::Stopping) {
    // The stop's own doing, not the task's failure.
    if (report_) {
      report_->TaskInterrupted("", sender.LastFailure, SpooledBytes());
    }
    sender.LastFailure = nullptr;
    ++counts_.Stopped;
    StopEnded();
    return;
  }
  ++counts_.Failed;
  view_.ShowTaskFailed();
  if (report_) {
    report_->TaskFailed(sender.LastError, sender.LastFailure, SpooledBytes());
  }
  const std::string line = TaskFailureLine(live_ ? LiveFailureText(sender) : sender.LastError);
  // Nothing else needs it, and an exit-code error holds the command's whole output.
  sender.LastFailure = nullptr;
  view_.AppendLog(line);
  if (sender.StoppedOnFailure) {
    stoppedOnFailure_ = true;
    view_.AppendLog(RunStoppedLine(view_.ProgressPosition()));
  }
}

void RunController::WorkerFinished(TaskWalker& sender) {
  // A task whose start raised (a strict read) never handed its end over.
  const bool startFailed = taskRunning_;
  taskRunning_ = false;
  if (stopState_ == StopState::Stopping) {
    StopEnded();
    return;
  }
  if (startFailed) {
    ++counts_.Failed;
    view_.ShowTaskFailed();
  }
  phase_ = sender.WalkCompleted ? RunPhase::Completed : RunPhase::Stopped;
  mayClose_ = true;
  const RunEnd end = EndOfRun(sender.WalkCompleted, notify_);
  view_.ShowRunEnd(end);
  if (keepOpen_ == KeepOpen::Always || (keepOpen_ == KeepOpen::AfterFailure && end.WentWrong())) {
    view_.SetCurrentTaskCaption(end.Summary());
    if (!view_.LogVisible()) {
      view_.SetLogVisible(true);
    }
  }
  if (!view_.LogVisible()) {
    view_.RequestClose();
  }
}

bool RunController::DocumentUsable() const {
  return phase_ != RunPhase::Created && phase_ != RunPhase::Showing &&
         phase_ != RunPhase::NoDocument;
}

int RunController::ExitStatus() const {
  if (terminatedBy_ != 0) {
    return SignalExitStatus(terminatedBy_);
  }
  if (!DocumentUsable() || phase_ == RunPhase::SetupFailed || noTasksArray_) {
    return NoDocumentExitStatus;
  }
  return phase_ == RunPhase::Completed && counts_.Failed == 0 ? SucceededExitStatus
                                                              : FailedExitStatus;
}

RunOutcome RunController::Outcome() const {
  if (terminatedBy_ != 0) {
    return RunOutcome::Terminated;
  }
  if (!DocumentUsable() || noTasksArray_) {
    return RunOutcome::NoDocument;
  }
  if (endedFromErrorBox_ && !interrupted_) {
    return RunOutcome::EndedByError;
  }
  if (phase_ == RunPhase::Completed) {
    return stoppedOnFailure_ ? RunOutcome::StoppedOnFailure : RunOutcome::Completed;
  }
  return phase_ == RunPhase::Stopped ? RunOutcome::EndedByError : RunOutcome::Closed;
}

}  // namespace velmora
