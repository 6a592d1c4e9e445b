#include "run/task_walker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "main_thread_queue.h"
#include "run/task_command.h"
#include "worker_commands.h"

namespace velmora {
namespace {

std::shared_ptr<TaskDocument> Loaded(const std::string& json) {
  auto doc = std::make_shared<TaskDocument>();
  std::string reason;
  EXPECT_TRUE(doc->LoadFromBytes(json, &reason)) << reason;
  return doc;
}

// Commands "fail:<message>" raise an Exception, "crash" a std::runtime_error; every other
// command line gives "out:" and itself.
std::string FakeRun(const std::string& commandLine) {
  if (commandLine.rfind("fail:", 0) == 0) {
    throw Exception(commandLine.substr(5));
  }
  if (commandLine == "crash") {
    throw std::runtime_error("not an Exception");
  }
  return "out:" + commandLine;
}

// Records the events as letters (S, D, E, F) with what the handlers saw.
struct Recorder {
  std::string Events;
  std::vector<std::string> Outputs;
  std::vector<std::string> Errors;
  std::vector<std::string> Commands;
  // The current task's command as each end handler saw it.
  std::vector<std::string> Ended;
  char FailOn = 0;      // the handler for this event raises
  int FailAtCount = 1;  // ... at its n-th call
  int Calls[128] = {};

  void Wire(TaskWalker& worker) {
    worker.OnTaskStart = [this](TaskWalker& w) {
      Record('S');
      Commands.push_back(w.CurrentTask.ReadText("command"));
    };
    worker.OnTaskDone = [this](TaskWalker& w) {
      Outputs.push_back(w.LastOutput);
      Ended.push_back(w.CurrentTask.ReadText("command"));
      Record('D');
    };
    worker.OnTaskException = [this](TaskWalker& w) {
      Errors.push_back(w.LastError);
      Ended.push_back(w.CurrentTask.ReadText("command"));
      EXPECT_EQ(w.LastOutput, "");
      Record('E');
    };
    worker.OnFinished = [this](TaskWalker&) { Record('F'); };
  }

  void Record(char event) {
    Events += event;
    if (event == FailOn && ++Calls[static_cast<unsigned char>(event)] == FailAtCount) {
      throw Exception(std::string("handler ") + event + " failed");
    }
  }
};

// A document whose "tasks" holds one entry per item: "=JSON" is put in as it is, anything
// else becomes a task with that command line.
std::string Tasks(const std::vector<std::string>& items) {
  std::string json = R"({"title":"t","description":"d","canclose":false,"tasks":[)";
  for (std::size_t i = 0; i < items.size(); ++i) {
    json += (i == 0 ? "" : ",");
    json += items[i].front() == '=' ? items[i].substr(1)
                                    : R"({"description":"task )" + std::to_string(i) +
                                          R"(","command":")" + items[i] + R"("})";
  }
  return json + "]}";
}

struct WalkCase {
  const char* Name;
  std::string Json;
  char FailOn;
  int FailAtCount;
  std::string Events;
  bool WalkCompleted;
};

class WorkerWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WorkerWalk, RaisesEventsInOrder) {
  const WalkCase& c = GetParam();
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(), FakeRun);
  Recorder recorder;
  recorder.FailOn = c.FailOn;
  recorder.FailAtCount = c.FailAtCount;
  recorder.Wire(*worker);
  worker->Doc = Loaded(c.Json);
  worker->Execute();
  EXPECT_EQ(recorder.Events, c.Events);
  EXPECT_EQ(worker->WalkCompleted, c.WalkCompleted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerWalk,
    ::testing::Values(
        WalkCase{"SecondOfThreeFails", Tasks({"a", "fail:boom", "c"}), 0, 0, "SDSESDF", true},
        WalkCase{"EmptyList", Tasks({}), 0, 0, "F", true},
        WalkCase{"NoTasksMember", R"({"title":"t"})", 0, 0, "F", true},
        WalkCase{"TasksIsAnObject", R"({"tasks":{"command":"a"}})", 0, 0, "F", true},
        WalkCase{"OnlyTextsAndNumbers", Tasks({"=\"x\"", "=5", "=null"}), 0, 0, "F", true},
        WalkCase{"PassedOverItemsLeaveNoTrace", Tasks({"=\"x\"", "=5", "=null", "a"}), 0, 0, "SDF",
                 true},
        // An array is a task too; it has no members, so the start handler's strict read fails.
        WalkCase{"ArrayItemIsATask", R"({"tasks":[[1,2]]})", 0, 0, "SF", false},
        WalkCase{"StartHandlerErrorEndsTheWalk", Tasks({"a", "b", "c"}), 'S', 2, "SDSF", false},
        WalkCase{"DoneHandlerErrorIsTheTasksFailure", Tasks({"a", "b"}), 'D', 1, "SDESDF", true},
        WalkCase{"ExceptionHandlerErrorEndsTheWalk", Tasks({"fail:x", "b"}), 'E', 1, "SEF", false},
        WalkCase{"ForeignErrorIsTheTasksFailure", Tasks({"a", "crash", "c"}), 0, 0, "SDSESDF",
                 true},
        WalkCase{"FinishedHandlerErrorIsDropped", Tasks({"a"}), 'F', 1, "SDF", true}),
    [](const auto& param) { return std::string(param.param.Name); });

// Runs in place and writes '|' where each hand-over begins, so that a test sees which events
// travel together.
class MarkingHandOver : public IHandOver {
 public:
  explicit MarkingHandOver(std::string& events) : events_(events) {}
  void Run(const std::function<void()>& operation) override {
    events_ += '|';
    operation();
  }
  void Close() override {}

 private:
  std::string& events_;
};

// A task's end travels with the next task's start, so the main thread wakes once per task; each
// handler still sees its own task, and a failing done handler's exception event goes on its own.
TEST(Worker, HandsATasksEndOverWithTheNextStart) {
  struct Case {
    std::vector<std::string> Commands;
    char FailOn;
    std::string Events;
    std::vector<std::string> Ended;
  };
  const Case cases[] = {
      {{"a", "fail:x", "b"}, 0, "|S|DS|ES|D|F", {"a", "fail:x", "b"}},
      {{"a", "b"}, 'D', "|S|D|E|S|D|F", {"a", "a", "b"}},
      {{"a"}, 0, "|S|D|F", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Events);
    Recorder recorder;
    recorder.FailOn = c.FailOn;
    auto worker = TaskWalker::Create(std::make_shared<MarkingHandOver>(recorder.Events), FakeRun);
    recorder.Wire(*worker);
    worker->Doc = Loaded(Tasks(c.Commands));
    worker->Execute();
    EXPECT_EQ(recorder.Events, c.Events);
    EXPECT_EQ(recorder.Ended, c.Ended);
    EXPECT_EQ(recorder.Commands, c.Commands);
  }
}

TEST(Worker, KeepsOutputAndErrorAsTheWalkGoes) {
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(), FakeRun);
  Recorder recorder;
  recorder.Wire(*worker);
  worker->Doc = Loaded(Tasks({"a", "fail:first", "b", "fail:second"}));
  worker->Execute();
  EXPECT_EQ(recorder.Outputs, (std::vector<std::string>{"out:a", "out:b"}));
  EXPECT_EQ(recorder.Errors, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(worker->LastOutput, "");
  EXPECT_EQ(worker->LastError, "second");
  // CurrentTask still refers to the last entry run.
  EXPECT_EQ(worker->CurrentTask.ReadText("command"), "fail:second");
}

// An error that is no Exception (a library's, the allocator's) fails its task with a clear
// message; the run goes on.
TEST(Worker, ForeignErrorsFailTheTaskWithAClearMessage) {
  struct Silent : std::exception {
    const char* what() const noexcept override { return ""; }
  };
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { throw std::runtime_error("not an Exception"); }, "Unexpected error: not an Exception"},
      {[] { throw std::bad_alloc(); }, "Unexpected error: std::bad_alloc"},
      {[] { throw Silent(); }, "Unexpected error"},
  };
  for (const auto& [raise, message] : cases) {
    SCOPED_TRACE(message);
    auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(),
                                     [&raise = raise](const std::string& commandLine) {
                                       if (commandLine == "raise") {
                                         raise();
                                       }
                                       return FakeRun(commandLine);
                                     });
    Recorder recorder;
    recorder.Wire(*worker);
    worker->Doc = Loaded(Tasks({"raise", "b"}));
    worker->Execute();
    EXPECT_EQ(recorder.Events, "SESDF");
    EXPECT_EQ(recorder.Errors, (std::vector<std::string>{message}));
  }
}

// The window going away during a task is no failure of the task: the walk just ends.
TEST(Worker, HandOverClosedDuringATaskEndsTheWalkQuietly) {
  auto handOver = std::make_shared<DirectHandOver>();
  auto worker = TaskWalker::Create(handOver, [&handOver](const std::string&) {
    handOver->Close();
    return std::string("late");
  });
  Recorder recorder;
  recorder.Wire(*worker);
  worker->Doc = Loaded(Tasks({"a", "b"}));
  worker->Execute();
  EXPECT_EQ(recorder.Events, "S");
  EXPECT_EQ(worker->LastError, "");
  EXPECT_FALSE(worker->WalkCompleted);
}

TEST(Worker, HandsTheCommandTextToTheRunner) {
  std::vector<std::string> seen;
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(),
                                   [&seen](const std::string& commandLine) {
                                     seen.push_back(commandLine);
                                     return std::string();
                                   });
  worker->Doc = Loaded(R"({"tasks":[{"command":null},{"command":42},{"command":"é x"}]})");
  worker->Execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"", "42", "é x"}));
}

TEST(Worker, MissingCommandInStrictDocumentIsTheTasksFailure) {
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(), FakeRun);
  Recorder recorder;
  worker->OnTaskException = [&recorder](TaskWalker& w) { recorder.Errors.push_back(w.LastError); };
  worker->Doc = Loaded(R"({"tasks":[{"description":"no command"}]})");
  worker->Execute();
  EXPECT_EQ(recorder.Errors, (std::vector<std::string>{"[command] property not found"}));
}

TEST(Worker, RunsEveryTaskWithUnassignedEvents) {
  int runs = 0;
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(), [&runs](const std::string&) {
    ++runs;
    return std::string("x");
  });
  worker->Doc = Loaded(Tasks({"a", "b", "c"}));
  worker->Execute();
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(worker->WalkCompleted);
}

TEST(Worker, WithoutDocumentOnlyFinishes) {
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(), FakeRun);
  Recorder recorder;
  recorder.Wire(*worker);
  worker->Execute();
  EXPECT_EQ(recorder.Events, "F");
}

TEST(Worker, CreateRefusesMissingParts) {
  EXPECT_THROW(TaskWalker::Create(nullptr, FakeRun), Exception);
  EXPECT_THROW(TaskWalker::Create(std::make_shared<DirectHandOver>(), nullptr), Exception);
  EXPECT_THROW(TaskWalker::Start(nullptr), Exception);
}

// Started, the worker runs on its own thread, hands every event to the pumping thread and
// frees itself after the finished event.
TEST(WorkerThread, HandsEventsToTheMainThreadAndFreesItself) {
  test::MainThreadQueue mainThread;
  auto alive = std::make_shared<int>(0);
  auto worker =
      TaskWalker::Create(mainThread.MakeHandOver(),
                         [alive](const std::string& commandLine) { return FakeRun(commandLine); });
  const std::thread::id mainId = std::this_thread::get_id();
  std::string events;
  bool finished = false;
  auto onMain = [&](char event) {
    EXPECT_EQ(std::this_thread::get_id(), mainId);
    events += event;
  };
  worker->OnTaskStart = [&](TaskWalker&) { onMain('S'); };
  worker->OnTaskDone = [&](TaskWalker&) { onMain('D'); };
  worker->OnTaskException = [&](TaskWalker&) { onMain('E'); };
  worker->OnFinished = [&](TaskWalker&) {
    onMain('F');
    finished = true;
  };
  worker->Doc = Loaded(Tasks({"a", "fail:x", "c"}));
  TaskWalker::Start(std::move(worker));
  ASSERT_TRUE(mainThread.PumpUntil([&] { return finished; }));
  EXPECT_EQ(events, "SDSESDF");
  // The runner (and the worker holding it) goes once the thread has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (alive.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(alive.use_count(), 1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The real runner: child processes, their output and their failures.
TEST(WorkerWithRunCommand, RunsRealCommandsAndGoesOnAfterAFailure) {
  const task_walker_test::RealCommands commands = task_walker_test::RealCommandsOfThisSystem();
  auto worker = TaskWalker::Create(std::make_shared<DirectHandOver>(), RunTaskCommand);
  Recorder recorder;
  recorder.Wire(*worker);
  worker->Doc = Loaded(R"({"tasks":[{"description":"a","command":")" + commands.TwoLines +
                       R"("},{"description":"b","command":")" + commands.ExitThree +
                       R"("},{"description":"c","command":")" + commands.Missing +
                       R"("},{"description":"d","command":")" + commands.Last + R"("}]})");
  worker->Execute();
  EXPECT_EQ(recorder.Events, "SDSESESDF");
  EXPECT_EQ(recorder.Outputs,
            (std::vector<std::string>{commands.TwoLinesOutput, commands.LastOutput}));
  ASSERT_EQ(recorder.Errors.size(), 2U);
  EXPECT_NE(recorder.Errors[0].find("3"), std::string::npos) << recorder.Errors[0];
  EXPECT_NE(recorder.Errors[1].find(commands.MissingText), std::string::npos) << recorder.Errors[1];
}

}  // namespace
}  // namespace velmora
