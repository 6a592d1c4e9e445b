#include "run/run_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/exit_status.h"
#include "document/demo_command.h"
#include "main_thread_queue.h"
#include "run/task_log_lines.h"
#include "run/task_output.h"
#include "run_controller_fixture.h"

namespace velmora {
namespace {

using test::FakeErrorBox;
using test::FakeRun;
using test::FakeView;
using test::RunControllerFixture;
using test::TempFile;

const char* const ThreeTasks = R"({"title":"Caption","description":"Top","canclose":false,
  "tasks":[{"description":"one","command":"c1"},"text",{"description":"two","command":"fail:bad"},
           {"description":"three","command":"c3"}]})";

TEST_F(RunControllerFixture, CreateClearsTheDesignTextsAndSetsTheBar) {
  CreateWithDocument(ThreeTasks);
  EXPECT_EQ(view_.caption, "");
  EXPECT_EQ(view_.mainCaption, "");
  EXPECT_EQ(view_.currentTask, "");
  EXPECT_TRUE(view_.log.empty());
  EXPECT_EQ(view_.progressMin, 0);
  EXPECT_EQ(view_.progress, 0);
  EXPECT_EQ(view_.progressMax, 20);
  EXPECT_TRUE(controller_->MayClose());
  EXPECT_FALSE(controller_->DemoMode());
  EXPECT_EQ(view_.closeRequests, 0);
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(RunControllerFixture, RunLogsEveryTaskAndClosesItself) {
  CreateWithDocument(ThreeTasks);
  controller_->Show();
  EXPECT_EQ(view_.caption, "Caption");
  EXPECT_EQ(view_.mainCaption, "Top");
  EXPECT_EQ(view_.progressMax, 4);
  EXPECT_FALSE(controller_->MayClose());
  EXPECT_FALSE(controller_->FormCloseQuery());
  ASSERT_TRUE(mainThread_.PumpUntil([this] { return finished(); }));
  EXPECT_EQ(view_.log,
            (std::vector<std::string>{
                "===================", "TASK 1 : one", "COMMAND : c1", "Done.",
                "With result command:", "out of c1", "===================", "TASK 2 : two",
                "COMMAND : fail:bad", "EXCEPTION : bad", "===================", "TASK 3 : three",
                "COMMAND : c3", "Done.", "With result command:", "out of c3"}));
  EXPECT_EQ(view_.progress, 3);
  EXPECT_EQ(view_.currentTask, "three");
  EXPECT_EQ(view_.closeRequests, 1);
  EXPECT_TRUE(controller_->FormCloseQuery());
  EXPECT_TRUE(view_.pauses.empty());
  EXPECT_EQ(controller_->ExitStatus(), FailedExitStatus);
}

// A runner whose commands write what they return, and their standard error, through the
// task's output as it comes: "out|err" writes out on the output and err on the error; "fail"
// ends with exit code 3 after writing "why" on the error.
std::string WritingRun(const TaskCommand& task) {
  const std::string& commandLine = task.CommandLine;
  const TaskOutput* output = task.Output;
  const auto write = [output](OutputStream stream, const std::string& bytes) {
    if (output != nullptr && !bytes.empty()) {
      output->OnOutput(stream, bytes);
    }
  };
  if (commandLine == "fail") {
    write(OutputStream::Error, "why");
    throw EExitCode(FormatOSErrorMessage(3, " : why"), 3, "", "");
  }
  const std::size_t bar = commandLine.find('|');
  write(OutputStream::Output, commandLine.substr(0, bar));
  write(OutputStream::Error, commandLine.substr(bar + 1));
  return commandLine.substr(0, bar);
}

constexpr const char* WritingTasks =
    R"({"title":"t","description":"d","canclose":false,%s"tasks":[)"
    R"({"description":"one","command":"a\n|e\n"},{"description":"two","command":"fail"}]})";

std::string WritingDocument(const std::string& liveMember) {
  std::string json(WritingTasks);
  return json.replace(json.find("%s"), 2, liveMember);
}

// In the live mode the output goes to the view as it comes, between the heading and the end's
// line, and is not repeated after it; an exit code's line leaves out the standard error shown
// already. The member is found in any letter case, and --live asks the same.
TEST_F(RunControllerFixture, LiveModeShowsTheOutputAsItComesAndOnce) {
  const std::vector<std::string> expected{"===================",
                                          "TASK 1 : one",
                                          "COMMAND : a\n|e\n",
                                          "live: a\n",
                                          "live error: e\n",
                                          "live end",
                                          "Done.",
                                          "===================",
                                          "TASK 2 : two",
                                          "COMMAND : fail",
                                          "live error: why",
                                          "live end",
                                          "EXCEPTION : System error, (OS Code 3):"};
  for (const auto& [member, option] : {std::pair<std::string, bool>{R"("live":true,)", false},
                                       {R"("LiVe":1,)", false},
                                       {"", true}}) {
    view_ = {};
    file_ = std::make_unique<TempFile>(WritingDocument(member));
    std::vector<std::string> arguments{"--json=" + file_->Path()};
    if (option) {
      arguments.emplace_back("--live");
    }
    Create(arguments, WritingRun);
    RunToEnd();
    EXPECT_EQ(view_.log, expected) << member;
    EXPECT_EQ(controller_->ExitStatus(), FailedExitStatus);
  }
}

// Without the live mode (no member, or one that is false) the log is as it always was.
TEST_F(RunControllerFixture, WithoutTheLiveModeTheLogIsAsBefore) {
  const std::vector<std::string> expected{
      "===================",  "TASK 1 : one",
      "COMMAND : a\n|e\n",    "Done.",
      "With result command:", "a\n",
      "===================",  "TASK 2 : two",
      "COMMAND : fail",       "EXCEPTION : System error, (OS Code 3):\r\n : why"};
  for (const std::string member : {"", R"("live":false,)"}) {
    view_ = {};
    CreateWithDocument(WritingDocument(member), WritingRun);
    RunToEnd();
    EXPECT_EQ(view_.log, expected) << member;
  }
}

TEST_F(RunControllerFixture, AllTasksSucceedingGivesStatusZero) {
  CreateWithDocument(R"({"title":"","description":"","canclose":true,"tasks":[{"description":
    "a","command":"x"}]})");
  EXPECT_EQ(controller_->ExitStatus(), NoDocumentExitStatus);  // not shown yet
  RunToEnd();
  EXPECT_EQ(controller_->ExitStatus(), SucceededExitStatus);
}

TEST_F(RunControllerFixture, ShowingLogKeepsTheWindowOpenAtTheEnd) {
  CreateWithDocument(ThreeTasks);
  controller_->Show();
  controller_->FormKeyDown(ShiftKey::Shift | ShiftKey::Ctrl);
  ASSERT_TRUE(view_.logVisible);
  ASSERT_TRUE(mainThread_.PumpUntil([this] { return controller_->MayClose(); }));
  EXPECT_EQ(view_.closeRequests, 0);
  EXPECT_TRUE(controller_->FormCloseQuery());
}

TEST_F(RunControllerFixture, DemoRunPausesAfterEachSuccessOnly) {
  auto calls = std::make_shared<int>(0);
  Create({"demo"}, [calls](const std::string& commandLine) {
    if (++*calls == 2) {
      throw Exception("second fails");
    }
    return commandLine;
  });
  EXPECT_TRUE(controller_->DemoMode());
  controller_->Show();
  EXPECT_EQ(view_.caption, "Mon titre de fenêtre");
  EXPECT_EQ(view_.mainCaption, "Bla bla de ce que ça fait");
  EXPECT_EQ(view_.progressMax, 4);
  EXPECT_FALSE(controller_->MayClose());
  ASSERT_TRUE(mainThread_.PumpUntil([this] { return finished(); }));
  EXPECT_EQ(view_.pauses, (std::vector<int>{1000, 1000, 1000}));
  ASSERT_GE(view_.log.size(), 3U);
  EXPECT_EQ(view_.log[1], "TASK 1 : Description de la tâche en cours");
  EXPECT_EQ(view_.log[2], "COMMAND : " + std::string(DemoCommandLine()));
}

TEST_F(RunControllerFixture, TasksWithPassedOverItemsNumberOnlyTheTasks) {
  CreateWithDocument(R"({"title":"","description":"","canclose":false,
    "tasks":[{"description":"a","command":"x"},"skip",{"description":"b","command":"y"}]})");
  RunToEnd();
  EXPECT_EQ(view_.progress, 2);
  EXPECT_EQ(view_.progressMax, 3);
  EXPECT_EQ(view_.log[7], "TASK 2 : b");
}

TEST(RunSummary, SaysHowManyTasksAndEachOutcomeThatHappened) {
  struct Case {
    TaskCounts Counts;
    const char* Text;
  };
  const Case cases[] = {
      {{.Tasks = 12, .Succeeded = 11, .Failed = 1}, "12 tasks: 11 succeeded, 1 failed"},
      {{.Tasks = 1, .Succeeded = 1}, "1 task: 1 succeeded"},
      {{.Tasks = 1, .Failed = 1}, "1 task: 1 failed"},
      {{.Tasks = 0}, "0 tasks"},
      {{.Tasks = 5, .Succeeded = 2, .Stopped = 1}, "5 tasks: 2 succeeded, 1 stopped, 2 not run"},
      {{.Tasks = 3, .Failed = 1}, "3 tasks: 1 failed, 2 not run"},
      {{.Tasks = 2}, "2 tasks: 2 not run"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunSummaryText(c.Counts), c.Text);
  }
}

// "keepopen" against how the run went: the window either closes itself as always, or stays
// with the log area shown and the summary in the current-task label.
TEST_F(RunControllerFixture, KeepOpenKeepsTheWindowAfterTheRunsItNames) {
  struct Case {
    const char* KeepOpen;  // the member's JSON value, or nullptr for none
    const char* Tasks;
    const char* StaysWith;  // the label of a window that stays, nullptr when it closes
  };
  const char* const failing =
      R"([{"description":"a","command":"x"},{"description":"b","command":"fail:no"}])";
  const char* const passing = R"([{"description":"a","command":"x"},"text"])";
  const char* const broken =
      R"([{"description":"a","command":"x"},{"command":"y"},{"description":"c","command":"z"}])";
  const Case cases[] = {
      {nullptr, failing, nullptr},
      {"false", failing, nullptr},
      {"null", failing, nullptr},
      {R"("failure")", failing, "2 tasks: 1 succeeded, 1 failed"},
      {R"("failure")", passing, nullptr},
      {R"("failure")", broken, "3 tasks: 1 succeeded, 1 failed, 1 not run"},
      {"true", passing, "1 task: 1 succeeded"},
      {"true", failing, "2 tasks: 1 succeeded, 1 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.KeepOpen != nullptr ? c.KeepOpen : "absent") + " " + c.Tasks);
    view_ = FakeView();
    std::string json = R"({"title":"","description":"","canclose":false,)";
    if (c.KeepOpen != nullptr) {
      json += std::string(R"("KeepOpen":)") + c.KeepOpen + ",";
    }
    json += std::string(R"("tasks":)") + c.Tasks + "}";
    CreateWithDocument(json);
    controller_->Show();
    ASSERT_TRUE(mainThread_.PumpUntil([this] { return controller_->MayClose(); }));
    if (c.StaysWith == nullptr) {
      EXPECT_EQ(view_.closeRequests, 1);
      EXPECT_FALSE(view_.logVisible);
      EXPECT_EQ(view_.currentTask, c.Tasks == failing ? "b" : "a");
    } else {
      EXPECT_EQ(view_.closeRequests, 0);
      EXPECT_TRUE(view_.logVisible);
      EXPECT_EQ(view_.currentTask, c.StaysWith);
      EXPECT_TRUE(controller_->FormCloseQuery());
    }
    controller_.reset();
  }
}

// A success that the view then fails to show is the task's failure, counted once.
TEST_F(RunControllerFixture, ASuccessTheViewCannotShowCountsAsOneFailure) {
  view_.failingLine = std::string(TaskDoneLine);
  CreateWithDocument(R"({"title":"","description":"","canclose":true,"tasks":[{"description":
    "a","command":"x"},{"description":"b","command":"fail:y"}]})");
  RunToEnd();
  ASSERT_EQ(view_.ends.size(), 1U);
  EXPECT_EQ(view_.ends[0].Counts, (TaskCounts{.Tasks = 2, .Failed = 2}));
  EXPECT_EQ(view_.taskFailures, 2);
}

TEST_F(RunControllerFixture, TheRunsEndTellsTheViewTheCountsAndWhetherToNotify) {
  struct Case {
    const char* Notify;  // the member, or nullptr
    std::vector<std::string> Options;
    bool Notifies;
  };
  const Case cases[] = {
      {nullptr, {}, false},          {"true", {}, true},
      {"false", {"--notify"}, true}, {nullptr, {"--notify=yes"}, false},
      {"false", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Options) + (c.Notify != nullptr ? c.Notify : ""));
    view_ = FakeView();
    std::string json = R"({"title":"","description":"","canclose":true,)";
    if (c.Notify != nullptr) {
      json += std::string(R"("notify":)") + c.Notify + ",";
    }
    json += R"("tasks":[{"description":"a","command":"fail:x"},{"description":"b","command":
      "y"},{"description":"c","command":"fail:z"}]})";
    file_ = std::make_unique<TempFile>(json);
    std::vector<std::string> arguments{"--json=" + file_->Path()};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    Create(arguments);
    RunToEnd();
    ASSERT_EQ(view_.ends.size(), 1U);
    EXPECT_EQ(view_.ends[0].Counts, (TaskCounts{.Tasks = 3, .Succeeded = 1, .Failed = 2}));
    EXPECT_TRUE(view_.ends[0].Completed);
    EXPECT_EQ(view_.ends[0].Notify, c.Notifies);
    EXPECT_EQ(view_.taskFailures, 2);
    controller_.reset();
  }
}

// A value of another kind stops the run before it starts, as a strict read does, and leaves the
// window closable although the document forbids closing.
TEST_F(RunControllerFixture, AnEndChoiceOfAnotherKindIsAnErrorBeforeTheRun) {
  struct Case {
    const char* Member;
    const char* Message;
  };
  const Case cases[] = {
      {R"("keepopen":"always")", R"("keepopen" takes true, false or "failure")"},
      {R"("keepopen":1)", R"("keepopen" takes true, false or "failure")"},
      {R"("notify":"yes")", R"("notify" takes true or false)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Member);
    view_ = FakeView();
    errorBox_.messages.clear();
    CreateWithDocument(std::string(R"({"title":"t","description":"d","canclose":false,)") +
                       c.Member + R"(,"tasks":[{"description":"a","command":"x"}]})");
    controller_->Show();
    EXPECT_EQ(errorBox_.messages, std::vector<std::string>{c.Message});
    EXPECT_TRUE(controller_->MayClose());
    EXPECT_FALSE(mainThread_.PumpUntil([this] { return !view_.log.empty(); },
                                       std::chrono::milliseconds(50)));
    EXPECT_EQ(controller_->ExitStatus(), NoDocumentExitStatus);
    controller_.reset();
  }
}

// A task entry without "description" ends the walk at its start: nothing of it is shown.
TEST_F(RunControllerFixture, EntryWithoutDescriptionEndsTheWalk) {
  CreateWithDocument(R"({"title":"","description":"","canclose":false,"tasks":[
    {"description":"a","command":"x"},{"command":"y"},{"description":"c","command":"z"}]})");
  RunToEnd();
  EXPECT_EQ(view_.log.size(), 6U);
  EXPECT_EQ(view_.progress, 1);
  EXPECT_EQ(controller_->ExitStatus(), FailedExitStatus);
  EXPECT_TRUE(errorBox_.messages.empty());
}

TEST_F(RunControllerFixture, EntryWithoutCommandShowsItsFirstLinesOnly) {
  CreateWithDocument(R"({"title":"","description":"","canclose":false,"tasks":[
    {"description":"a"},{"description":"b","command":"z"}]})");
  RunToEnd();
  EXPECT_EQ(view_.log, (std::vector<std::string>{"===================", "TASK 1 : a"}));
  EXPECT_EQ(view_.currentTask, "a");
}

// "FILE" in an argument or an expected line stands for the document file's path.
void ReplaceFile(std::string& text, const std::string& path) {
  if (const auto at = text.find("FILE"); at != std::string::npos) {
    text.replace(at, 4, path);
  }
}

struct UnusableCase {
  const char* Name;
  std::vector<std::string> Arguments;
  const char* Content;    // nullptr: no file
  const char* ErrorLine;  // the start of the one line on standard error
};

class Unusable : public RunControllerFixture, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(Unusable, ClosesAtOnceWithoutBoxWithStatusTwoAndOneLine) {
  const UnusableCase& c = GetParam();
  if (c.Content != nullptr) {
    file_ = std::make_unique<TempFile>(c.Content);
  }
  const std::string path = file_ ? file_->Path() : "/nonexistent/velmora.json";
  std::vector<std::string> arguments = c.Arguments;
  for (auto& argument : arguments) {
    ReplaceFile(argument, path);
  }
  std::string errorLine = c.ErrorLine;
  ReplaceFile(errorLine, path);
  Create(arguments);
  controller_->Show();
  EXPECT_GE(view_.closeRequests, 1);
  EXPECT_TRUE(controller_->FormCloseQuery());
  EXPECT_TRUE(errorBox_.messages.empty());
  EXPECT_TRUE(view_.log.empty());
  EXPECT_EQ(controller_->ExitStatus(), NoDocumentExitStatus);
  const std::string printed = errors_.str();
  EXPECT_EQ(printed.rfind(errorLine, 0), 0U) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unusable,
    ::testing::Values(
        UnusableCase{"NoArguments", {}, nullptr, "velmora: no task document; start with"},
        // Only "demo" in the first place is the command; any other lone word is a file.
        UnusableCase{
            "DemoWrongCase", {"Demo"}, nullptr, "velmora: Cannot read the task document \"Demo\""},
        UnusableCase{"DemoSecond",
                     {"--console", "demo"},
                     nullptr,
                     "velmora: Cannot read the task document \"demo\""},
        UnusableCase{"MissingFile",
                     {"--json=FILE"},
                     nullptr,
                     "velmora: Cannot read the task "
                     "document \"FILE\": No such file"},
        UnusableCase{"NotJson", {"-j", "FILE"}, "3", "velmora: The task document \"FILE\" is not"},
        UnusableCase{"EmptyObject",
                     {"--json=FILE"},
                     "{}",
                     "velmora: The task document \"FILE\" is an empty object\n"},
        UnusableCase{"EmptyArray",
                     {"--json=FILE"},
                     "[]",
                     "velmora: The task document \"FILE\" is an empty array\n"},
        UnusableCase{
            "Null", {"--json=FILE"}, "null", "velmora: The task document \"FILE\" is null\n"}),
    [](const auto& param) { return std::string(param.param.Name); });

// Without a "tasks" array the run does nothing, as an empty list does, but a misspelt member
// must not pass for success: one line and status 2. An empty list is a run with nothing to do.
TEST_F(RunControllerFixture, DocumentWithoutATasksArrayRunsNothingAndSaysSo) {
  struct Case {
    const char* Tasks;  // the "tasks" member, or nullptr for none
    const char* Line;
    int Status;
  };
  const Case cases[] = {
      {nullptr, "velmora: The task document \"FILE\" has no \"tasks\" array\n", 2},
      {R"("tasks":{"description":"a","command":"x"})",
       "velmora: The task document \"FILE\" has no \"tasks\" array\n", 2},
      {R"("tasks":"x")", "velmora: The task document \"FILE\" has no \"tasks\" array\n", 2},
      {R"("Tasks":[])", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tasks != nullptr ? c.Tasks : "absent");
    std::string json = R"({"title":"T","description":"D","canclose":false)";
    json += c.Tasks != nullptr ? std::string(",") + c.Tasks + "}" : "}";
    errors_.str("");
    view_ = FakeView();
    CreateWithDocument(json);
    RunToEnd();
    std::string line = c.Line;
    ReplaceFile(line, file_->Path());
    EXPECT_EQ(errors_.str(), line);
    EXPECT_EQ(controller_->ExitStatus(), c.Status);
    EXPECT_EQ(controller_->Outcome(),
              c.Status == 0 ? RunOutcome::Completed : RunOutcome::NoDocument);
    EXPECT_EQ(view_.caption, "T");
    EXPECT_EQ(view_.progressMax, 0);
    EXPECT_TRUE(view_.log.empty());
    EXPECT_TRUE(errorBox_.messages.empty());
  }
}

TEST_F(RunControllerFixture, FailedLoadNamesTheFile) {
  Create({"--json=/nonexistent/velmora.json"});
  EXPECT_NE(errors_.str().find("/nonexistent/velmora.json"), std::string::npos) << errors_.str();
  EXPECT_EQ(view_.closeRequests, 1);
}

// FormShow's strict reads: the box shows the message, the run does not start.
TEST_F(RunControllerFixture, StrictReadErrorInShowGoesToTheErrorBox) {
  CreateWithDocument(R"({"title":"Only a title","canclose":false,"tasks":[{"description":"a",
    "command":"x"}]})");
  controller_->Show();
  EXPECT_EQ(errorBox_.messages, (std::vector<std::string>{"[description] property not found"}));
  // Printed as well: a run that nobody watches would otherwise wait for ever in silence.
  EXPECT_EQ(errors_.str(), "velmora: [description] property not found\n");
  EXPECT_EQ(view_.caption, "Only a title");
  EXPECT_EQ(view_.mainCaption, "");
  EXPECT_TRUE(controller_->MayClose());
  EXPECT_FALSE(view_.ended);
  EXPECT_FALSE(mainThread_.PumpUntil([] { return false; }, std::chrono::milliseconds(50)));
  EXPECT_TRUE(view_.log.empty());
  EXPECT_EQ(controller_->ExitStatus(), NoDocumentExitStatus);
  controller_->Show();  // the work runs on the first show only
  EXPECT_EQ(errorBox_.messages.size(), 1U);
  EXPECT_EQ(errors_.str(), "velmora: [description] property not found\n");
}

TEST_F(RunControllerFixture, ErrorBoxCanEndTheProgram) {
  errorBox_.ignore = false;
  CreateWithDocument(R"([{"description":"a","command":"x"}])");
  controller_->Show();
  EXPECT_EQ(errorBox_.messages, (std::vector<std::string>{"[title] property not found"}));
  EXPECT_EQ(errors_.str(), "velmora: [title] property not found\n");
  EXPECT_TRUE(view_.ended);
  EXPECT_EQ(controller_->ExitStatus(), NoDocumentExitStatus);
}

TEST_F(RunControllerFixture, ClosedBeforeTheEndGivesStatusOne) {
  CreateWithDocument(R"({"title":"","description":"","canclose":true,"tasks":[{"description":
    "a","command":"x"}]})");
  controller_->Show();
  EXPECT_TRUE(controller_->FormCloseQuery());
  EXPECT_EQ(controller_->ExitStatus(), FailedExitStatus);
}

// SIGINT: the document's "canclose" decides, as for the window's own close.
TEST_F(RunControllerFixture, InterruptFollowsCanClose) {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  for (const bool canClose : {false, true}) {
    SCOPED_TRACE(canClose);
    errors_.str("");
    view_ = FakeView();
    release = false;
    CreateWithDocument(std::string(R"({"title":"","description":"","canclose":)") +
                           (canClose ? "true" : "false") +
                           R"(,"tasks":[{"description":"a","command":"x"}]})",
                       [&](const std::string&) {
                         std::unique_lock lock(mutex);
                         changed.wait(lock, [&] { return release; });
                         return std::string();
                       });
    controller_->Show();
    controller_->Interrupt();
    if (canClose) {
      EXPECT_EQ(view_.closeRequests, 1);
      EXPECT_EQ(errors_.str(), "");
    } else {
      EXPECT_EQ(view_.closeRequests, 0);
      EXPECT_EQ(errors_.str(),
                "velmora: not interrupted: the task document does not allow closing before the "
                "end\n");
    }
    {
      const std::lock_guard guard(mutex);
      release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(mainThread_.PumpUntil([this] { return finished(); }));
    // Once the run is over an interrupt closes, as the window's close does.
    const int before = view_.closeRequests;
    controller_->Interrupt();
    EXPECT_EQ(view_.closeRequests, before + 1);
  }
}

// A signal while the error box waits: an interrupt is the box's choice to end the program; a
// termination ends it with its own status.
TEST_F(RunControllerFixture, SignalsWhileTheErrorBoxWaitsEndTheProgram) {
  for (const int signalNumber : {0, 15}) {
    SCOPED_TRACE(signalNumber);
    view_ = FakeView();
    errorBox_ = FakeErrorBox();
    errorBox_.whileShown = [this, signalNumber] {
      if (signalNumber == 0) {
        controller_->Interrupt();
      } else {
        controller_->Terminate(signalNumber);
      }
    };
    CreateWithDocument(R"({"title":"no description","canclose":false,"tasks":[]})");
    controller_->Show();
    EXPECT_TRUE(errorBox_.dismissed);
    EXPECT_TRUE(view_.ended);
    EXPECT_EQ(view_.closeRequests, 0);
    EXPECT_EQ(controller_->ExitStatus(), signalNumber == 0 ? NoDocumentExitStatus : 128 + 15);
    // The interrupt is a close, not the error's end.
    EXPECT_EQ(controller_->Outcome(),
              signalNumber == 0 ? RunOutcome::Closed : RunOutcome::Terminated);
  }
}

// SIGTERM or SIGHUP during a task: no later task starts, the program ends with 128 + N.
TEST_F(RunControllerFixture, TerminateStopsTheWalkAndGivesTheSignalsStatus) {
  // Shared with the worker, which may outlive this test's scope by a moment.
  struct Gate {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Running = false;
    bool Release = false;
    std::vector<std::string> Commands;
  };
  auto gate = std::make_shared<Gate>();
  CreateWithDocument(R"({"title":"","description":"","canclose":false,"tasks":[
    {"description":"a","command":"first"},{"description":"b","command":"second"}]})",
                     [gate](const std::string& commandLine) {
                       std::unique_lock lock(gate->Mutex);
                       gate->Commands.push_back(commandLine);
                       gate->Running = true;
                       gate->Changed.notify_all();
                       gate->Changed.wait(lock, [&] { return gate->Release; });
                       return std::string();
                     });
  controller_->Show();
  ASSERT_TRUE(mainThread_.PumpUntil([&] {
    const std::lock_guard guard(gate->Mutex);
    return gate->Running;
  }));
  controller_->Terminate(1);
  controller_->Terminate(15);  // a second request changes nothing
  EXPECT_TRUE(view_.ended);
  EXPECT_TRUE(controller_->FormCloseQuery());
  EXPECT_EQ(controller_->ExitStatus(), 128 + 1);
  {
    const std::lock_guard guard(gate->Mutex);
    gate->Release = true;
  }
  gate->Changed.notify_all();
  // The worker's next event finds the hand-over closed and ends the walk; the worker then
  // frees itself and its copy of the runner (the window keeps one).
  EXPECT_TRUE(mainThread_.PumpUntil([&] { return gate.use_count() == 2; }));
  const std::lock_guard guard(gate->Mutex);
  EXPECT_EQ(gate->Commands, (std::vector<std::string>{"first"}));
  EXPECT_EQ(view_.log.size(), 3U);  // the first task's start lines only
}

struct ChordCase {
  const char* Name;
  ShiftState Shift;
  bool VisibleBefore;
  bool VisibleAfter;
};

class Chord : public RunControllerFixture, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(Chord, TogglesOnlyOnExactlyShiftAndCtrl) {
  const ChordCase& c = GetParam();
  Create({"demo"});
  view_.logVisible = c.VisibleBefore;
  controller_->FormKeyDown(c.Shift);
  EXPECT_EQ(view_.logVisible, c.VisibleAfter);
}

constexpr ShiftState ShiftCtrl = ShiftKey::Shift | ShiftKey::Ctrl;

INSTANTIATE_TEST_SUITE_P(
    Cases, Chord,
    ::testing::Values(ChordCase{"ShowsWhenHidden", ShiftCtrl, false, true},
                      ChordCase{"HidesWhenShown", ShiftCtrl, true, false},
                      ChordCase{"NoModifierHides", 0, true, false},
                      ChordCase{"NoModifierKeepsHidden", 0, false, false},
                      ChordCase{"ShiftAloneHides", ShiftState{1}, true, false},
                      ChordCase{"CtrlAloneHides", ShiftState{2}, true, false},
                      ChordCase{"WithAltHides", ShiftCtrl | ShiftKey::Alt, false, false},
                      ChordCase{"WithMetaHides", ShiftCtrl | ShiftKey::Meta, false, false},
                      ChordCase{"WithMouseButtonHides", ShiftCtrl | ShiftKey::Other, true, false}),
    [](const auto& param) { return std::string(param.param.Name); });

// A task that blocks until released; shared with the worker, which may outlive a test's scope
// by a moment.
struct TaskGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool running = false;
  bool release = false;

  CommandRunner Runner(const std::shared_ptr<TaskGate>& self) {
    return [self](const std::string&) {
      std::unique_lock lock(self->mutex);
      self->running = true;
      self->changed.notify_all();
      self->changed.wait(lock, [&] { return self->release; });
      return std::string("late output");
    };
  }
  bool Running() {
    const std::lock_guard guard(mutex);
    return running;
  }
  void Release() {
    {
      const std::lock_guard guard(mutex);
      release = true;
    }
    changed.notify_all();
  }
};

const char* const SlowThenNever = R"({"title":"","description":"","canclose":true,"tasks":[
  {"description":"a","command":"slow"},{"description":"b","command":"never"}]})";

// Waits until only the test holds `gate`: the worker has ended and freed its runner.
bool WorkerEnded(const std::shared_ptr<TaskGate>& gate, long owners = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gate.use_count() > owners && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return gate.use_count() == owners;
}

// An allowed close cuts the worker off at once, while the controller still exists: the task
// that was running reports nothing more and the next one never starts.
TEST_F(RunControllerFixture, AllowedCloseCutsTheWorkerOff) {
  auto gate = std::make_shared<TaskGate>();
  CreateWithDocument(SlowThenNever, gate->Runner(gate));
  controller_->Show();
  ASSERT_TRUE(mainThread_.PumpUntil([&] { return gate->Running(); }));
  ASSERT_TRUE(controller_->FormCloseQuery());
  gate->Release();
  // The fixture's controller keeps a copy of the runner, so two owners remain.
  EXPECT_FALSE(
      mainThread_.PumpUntil([&] { return view_.log.size() > 3; }, std::chrono::milliseconds(200)));
  EXPECT_TRUE(WorkerEnded(gate, 2)) << "the worker did not end";
  EXPECT_EQ(view_.log.size(), 3U);  // only the first task's start lines
}

// An allowed early end while a task runs stops it first, asked as the end asks (a close as a
// termination, an interrupt as the interrupt): the window says so and stays until the task has
// ended, a second end hurries the stop, the report keeps what the task wrote, and no later task
// starts.
TEST_F(RunControllerFixture, AnEarlyEndStopsTheRunningTaskFirst) {
  struct Stops {
    std::mutex Mutex;
    std::vector<StopAsk> Asks;
  };
  for (const bool byClose : {true, false}) {
    SCOPED_TRACE(byClose);
    view_ = FakeView();
    auto gate = std::make_shared<TaskGate>();
    auto stops = std::make_shared<Stops>();
    // A task that ignores the request: it ends only when the stop is hurried.
    stopCommands_ = [gate, stops](StopAsk ask, const std::stop_token& hurry) {
      {
        const std::lock_guard guard(stops->Mutex);
        stops->Asks.push_back(ask);
      }
      // Looked at, not waited on with a stop callback: a callback's removal can hang in the
      // MinGW build (see the stopper in RunController).
      while (!hurry.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      gate->Release();
    };
    file_ = std::make_unique<TempFile>(SlowThenNever);
    Create({"--json=" + file_->Path(), "--report=unused.json"}, gate->Runner(gate));
    controller_->Show();
    ASSERT_TRUE(mainThread_.PumpUntil([&] { return gate->Running(); }));
    const auto end = [&] {
      if (byClose) {
        EXPECT_FALSE(controller_->FormCloseQuery());
      } else {
        controller_->Interrupt();
      }
    };
    end();
    EXPECT_TRUE(controller_->Stopping());
    EXPECT_EQ(view_.currentTask, StoppingCaption);
    const auto asked = [&] {
      const std::lock_guard guard(stops->Mutex);
      return stops->Asks;
    };
    ASSERT_TRUE(mainThread_.PumpUntil([&] { return !asked().empty(); }));
    EXPECT_FALSE(mainThread_.PumpUntil([&] { return view_.closeRequests > 0; },
                                       std::chrono::milliseconds(100)))
        << "the window went before the task ended";
    end();
    ASSERT_TRUE(mainThread_.PumpUntil([&] { return view_.closeRequests > 0; }));
    EXPECT_EQ(asked(), std::vector<StopAsk>{byClose ? StopAsk::Terminate : StopAsk::Interrupt});
    EXPECT_TRUE(controller_->FormCloseQuery());
    EXPECT_EQ(controller_->ExitStatus(), FailedExitStatus);
    EXPECT_EQ(controller_->Outcome(), RunOutcome::Closed);
    const std::string report = controller_->Report()->ToJson({RunOutcome::Closed, 1, "v"});
    EXPECT_NE(report.find(R"("status": "interrupted")"), std::string::npos) << report;
    EXPECT_NE(report.find(R"("output": "late output")"), std::string::npos) << report;
    EXPECT_NE(report.find(R"("status": "not-run")"), std::string::npos) << report;
    EXPECT_EQ(view_.log.size(), 3U);  // only the first task's start lines
    ASSERT_EQ(view_.ends.size(), 1U);
    EXPECT_EQ(view_.ends[0].Counts, (TaskCounts{.Tasks = 2, .Stopped = 1}));
    EXPECT_FALSE(view_.ends[0].Completed);
    EXPECT_FALSE(view_.ends[0].Notify);
    controller_.reset();
    EXPECT_TRUE(WorkerEnded(gate, 1 + 1)) << "the worker did not end";
  }
}

// The window goes away while a task runs (the document allows it), asked first whether it may
// close or not: the worker, released afterwards, must end without touching the released window.
TEST(ControllerLifetime, WindowReleasedWhileATaskRuns) {
  for (const bool askedFirst : {true, false}) {
    SCOPED_TRACE(askedFirst);
    auto gate = std::make_shared<TaskGate>();
    test::MainThreadQueue mainThread;
    FakeView view;
    FakeErrorBox errorBox;
    std::ostringstream errors;
    TempFile file(SlowThenNever);
    std::unique_ptr<RunController> controller;
    controller =
        std::make_unique<RunController>(RunControllerParts{&view,
                                                           &errorBox,
                                                           mainThread.WakeFor([&controller] {
                                                             if (controller) {
                                                               controller->RunHandOver();
                                                             }
                                                           }),
                                                           gate->Runner(gate),
                                                           {"velmora", "--json=" + file.Path()},
                                                           &errors,
                                                           {},
                                                           {},
                                                           {}});
    controller->FormCreate();
    controller->Show();
    ASSERT_TRUE(mainThread.PumpUntil([&] { return gate->Running(); }));
    if (askedFirst) {
      ASSERT_TRUE(controller->FormCloseQuery());
    }
    controller.reset();
    gate->Release();
    EXPECT_TRUE(WorkerEnded(gate)) << "the worker did not end";
    EXPECT_FALSE(mainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(50)));
    EXPECT_EQ(view.log.size(), 3U);  // only the first task's start lines
  }
}

}  // namespace
}  // namespace velmora
