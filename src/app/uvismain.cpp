#include "app/uvismain.h"

#include <limits>
#include <string>
#include <utility>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/log_setup.h"

namespace velmora {
namespace {

constexpr int DemoPauseMs = 1000;
constexpr int DesignProgressMax = 20;

int ClampToInt(std::size_t value) {
  constexpr auto Max = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(value < Max ? value : Max);
}

std::string FormatTaskLine(int number, const std::string& description) {
  return "TASK " + std::to_string(number) + " : " + description;
}

VisMainParts Checked(VisMainParts parts) {
  if (parts.View == nullptr || parts.ErrorBox == nullptr || !parts.HandOver || !parts.Runner ||
      parts.ErrorOutput == nullptr) {
    throw Exception("TVisMain needs every one of its parts");
  }
  return parts;
}

}  // namespace

TVisMain::TVisMain(VisMainParts parts) : parts_(Checked(std::move(parts))), view_(*parts_.View) {}

TVisMain::~TVisMain() = default;

void TVisMain::FormCreate() {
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

  worker_ = TWorker::Create(parts_.HandOver, parts_.Runner);
  worker_->OnTaskStart = [this](TWorker& sender) { WorkerTaskStart(sender); };
  worker_->OnTaskDone = [this](TWorker& sender) { WorkerTaskDone(sender); };
  worker_->OnFinished = [this](TWorker& sender) { WorkerFinished(sender); };
  worker_->OnTaskException = [this](TWorker& sender) { WorkerTaskException(sender); };

  if (demoMode_) {
    doc_->BuildDemo();
    worker_->Doc = doc_;
    return;
  }
  doc_->Clear();
  const std::string fileName = ReadCommandLineOption(parts_.Arguments, "json", "j", "");
  std::string reason;
  if (doc_->LoadFromFile(fileName, &reason)) {
    worker_->Doc = doc_;
    return;
  }
  // Without this line a user who gave no or a bad document would see nothing at all.
  if (fileName.empty()) {
    *parts_.ErrorOutput
        << "velmora: no task document; start with 'velmora demo' or 'velmora --json=FILE'\n";
  } else {
    *parts_.ErrorOutput << "velmora: " << reason << '\n';
  }
  parts_.ErrorOutput->flush();
  view_.RequestClose();
}

void TVisMain::FormShow() {
  view_.ClearLog();
  if (!doc_ || !doc_->IsUsable()) {
    view_.RequestClose();
    return;
  }
  documentUsable_ = true;
  view_.SetCaption(doc_->ReadText("title"));
  view_.SetMainCaption(doc_->ReadText("description"));
  mayClose_ = doc_->ReadBoolean("canclose");
  view_.SetProgressMax(ClampToInt(doc_->ArrayMember("tasks").Count()));
  started_ = true;
  TWorker::Start(std::move(worker_));
}

void TVisMain::Show() {
  if (shown_) {
    return;
  }
  shown_ = true;
  try {
    FormShow();
  } catch (const std::exception& error) {
    LogCaughtException(error, "window show");
    setupFailed_ = true;
    started_ = false;
    if (!parts_.ErrorBox->IgnoreError(error.what())) {
      view_.EndProgram();
    }
  }
}

bool TVisMain::FormCloseQuery() {
  return mayClose_;
}

void TVisMain::FormKeyDown(ShiftState shift) {
  constexpr ShiftState Chord = ShiftKey::Shift | ShiftKey::Ctrl;
  view_.SetLogVisible(shift == Chord && !view_.LogVisible());
}

void TVisMain::WorkerTaskStart(TWorker& sender) {
  view_.SetCurrentTaskCaption(sender.CurrentTask.ReadText("description"));
  view_.SetProgressPosition(view_.ProgressPosition() + 1);
  view_.AppendLog("===================");
  view_.AppendLog(
      FormatTaskLine(view_.ProgressPosition(), sender.CurrentTask.ReadText("description")));
  view_.AppendLog("COMMAND : " + sender.CurrentTask.ReadText("command"));
}

void TVisMain::WorkerTaskDone(TWorker& sender) {
  view_.AppendLog("Done.");
  view_.AppendLog("With result command:");
  // Handed over, not copied: an output of many megabytes would otherwise be held twice.
  view_.AppendLog(std::move(sender.LastOutput));
  sender.LastOutput.clear();
  if (demoMode_) {
    view_.Pause(DemoPauseMs);
  }
}

void TVisMain::WorkerTaskException(TWorker& sender) {
  allSucceeded_ = false;
  view_.AppendLog("EXCEPTION : " + sender.LastError);
}

void TVisMain::WorkerFinished(TWorker& sender) {
  finished_ = true;
  if (!sender.WalkCompleted) {
    allSucceeded_ = false;
  }
  mayClose_ = true;
  if (!view_.LogVisible()) {
    view_.RequestClose();
  }
}

int TVisMain::ExitStatus() const {
  if (!documentUsable_ || setupFailed_) {
    return NoDocument;
  }
  return finished_ && allSucceeded_ ? Succeeded : Failed;
}

}  // namespace velmora
