// The window's controller over a fake view and error box, with the worker's events pumped on
// the test's thread; shared by the controller's tests and the run report's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "main_thread_queue.h"
#include "run/run_controller.h"
#include "support/scratch_folder.h"

namespace velmora::test {

class FakeView : public IProgressView {
 public:
  void SetCaption(const std::string& text) override { caption = text; }
  void SetMainCaption(const std::string& text) override { mainCaption = text; }
  void SetCurrentTaskCaption(const std::string& text) override { currentTask = text; }
  void ClearLog() override { log.clear(); }
  void AppendLog(std::string text) override {
    if (text == failingLine) {
      throw Exception("the log cannot take " + text);
    }
    log.push_back(std::move(text));
  }
  void AppendLiveOutput(OutputStream stream, std::string_view bytes) override {
    std::string line = stream == OutputStream::Error ? "live error: " : "live: ";
    log.push_back(line.append(bytes));
  }
  void EndLiveOutput() override { log.emplace_back("live end"); }
  bool LogVisible() const override { return logVisible; }
  void SetLogVisible(bool visible) override { logVisible = visible; }
  void SetProgressMin(int value) override { progressMin = value; }
  void SetProgressMax(int value) override { progressMax = value; }
  void SetProgressPosition(int value) override { progress = value; }
  int ProgressPosition() const override { return progress; }
  void RequestClose() override { ++closeRequests; }
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  void EndProgram() override { ended = true; }
  void ShowTaskFailed() override { ++taskFailures; }
  void ShowRunEnd(const RunEnd& end) override { ends.push_back(end); }

  std::string caption = "VisMain";
  std::string mainCaption = "Descriptif principal";
  std::string currentTask = "LabelCurrentTask";
  std::vector<std::string> log{"MemoLog"};
  std::string failingLine;  // a line that AppendLog fails on, as a view that has run out of room
  bool logVisible = false;
  int progressMin = -1;
  int progressMax = -1;
  int progress = -1;
  int closeRequests = 0;
  std::vector<int> pauses;
  bool ended = false;
  int taskFailures = 0;
  std::vector<RunEnd> ends;
};

class FakeErrorBox : public IErrorBox {
 public:
  bool IgnoreError(const std::string& message) override {
    messages.push_back(message);
    showing = true;
    if (whileShown) {
      whileShown();
    }
    showing = false;
    return ignore && !dismissed;
  }
  void Dismiss() override { dismissed = dismissed || showing; }
  bool ignore = true;
  bool showing = false;
  bool dismissed = false;
  std::function<void()> whileShown;  // what happens while the box waits (a signal)
  std::vector<std::string> messages;
};

inline std::string FakeRun(const std::string& commandLine) {
  if (commandLine.rfind("fail:", 0) == 0) {
    throw Exception(commandLine.substr(5));
  }
  return "out of " + commandLine;
}

class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    std::ofstream(file_.Path(), std::ios::binary) << content;
  }
  std::string Path() const { return file_.Path().string(); }

 private:
  ScratchPath file_{"velmora_run_controller", ".json"};
};

// One window controller over a fake view, with the worker's events pumped on this thread.
class RunControllerFixture : public ::testing::Test {
 protected:
  void Create(std::vector<std::string> arguments, CommandRunner runner = FakeRun) {
    arguments.insert(arguments.begin(), "velmora");
    RunControllerParts parts;
    parts.View = &view_;
    parts.ErrorBox = &errorBox_;
    parts.WakeMainThread = mainThread_.WakeFor([this] {
      if (controller_) {
        controller_->RunHandOver();
      }
    });
    parts.Runner = std::move(runner);
    parts.Arguments = std::move(arguments);
    parts.ErrorOutput = &errors_;
    parts.StopCommands = stopCommands_;
    controller_ = std::make_unique<RunController>(std::move(parts));
    controller_->FormCreate();
  }

  void CreateWithDocument(const std::string& json, CommandRunner runner = FakeRun) {
    file_ = std::make_unique<TempFile>(json);
    Create({"--json=" + file_->Path()}, std::move(runner));
  }

  // Shows the window and pumps the worker's events until it asks to close.
  void RunToEnd() {
    controller_->Show();
    ASSERT_TRUE(mainThread_.PumpUntil([this] { return finished(); }));
  }

  bool finished() const { return view_.closeRequests > 0 && controller_->MayClose(); }

  CommandStopper stopCommands_;  // none unless a test sets one before Create
  test::MainThreadQueue mainThread_;
  FakeView view_;
  FakeErrorBox errorBox_;
  std::ostringstream errors_;
  std::unique_ptr<TempFile> file_;
  std::unique_ptr<RunController> controller_;
};

}  // namespace velmora::test
