// The run report: what it keeps of a text, its times, its option, its record of a run through
// the window's controller (every way a run can end), and its file.
#include "report/run_report.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/errors.h"
#include "base/exit_status.h"
#include "base/utf8_text.h"
#include "files/atomic_file.h"
#include "run/run_controller_fixture.h"
#include "run/run_end.h"
#include "support/file_reasons.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::RunControllerFixture;
using test::ScratchFolder;

const std::string Bad = "\xEF\xBF\xBD";  // U+FFFD

struct RepairCase {
  const char* Name;
  std::string Bytes;
  std::string Repaired;
};

TEST(RunReportText, RepairKeepsValidUtf8AndReplacesEachMaximalInvalidSubpart) {
  const RepairCase cases[] = {
      {"valid, one to four bytes, and a zero byte",
       std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0z", 12),
       std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0z", 12)},
      {"stray continuation byte", "a\x80z", "a" + Bad + "z"},
      {"bytes that start nothing", "\xFF\xC0\xF5", Bad + Bad + Bad},
      {"two-byte sequence cut by an ASCII byte", "\xC3(", Bad + "("},
      {"three-byte sequence cut at the end", "x\xE2\x82", "x" + Bad},
      {"four-byte sequence cut by a letter", "\xF0\x9F\x98z", Bad + "z"},
      {"overlong forms", "\xC1\xBF\xE0\x80\x80", Bad + Bad + Bad + Bad + Bad},
      {"surrogate", "\xED\xA0\x80", Bad + Bad + Bad},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Bad + Bad + Bad + Bad},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const RepairCase& c : cases) {
    EXPECT_EQ(RepairUtf8(c.Bytes), c.Repaired) << c.Name;
  }
}

TEST(RunReportText, TailKeepsTheSizeAndTheEndCutAtACharacter) {
  const TextTail whole = TailOf("abc", 3);
  EXPECT_EQ(whole.Bytes, 3U);
  EXPECT_EQ(whole.Text, "abc");
  EXPECT_FALSE(whole.Truncated);

  // The last four bytes begin inside the first euro sign.
  const TextTail cut = TailOf("ab\xE2\x82\xAC\xE2\x82\xAC", 4);
  EXPECT_EQ(cut.Bytes, 8U);
  EXPECT_EQ(cut.Text, "\xE2\x82\xAC");
  EXPECT_TRUE(cut.Truncated);

  // Three invalid bytes grow to nine once repaired; the limit holds for the repaired text.
  const TextTail grown = TailOf("\xFF\xFF\xFF", 4);
  EXPECT_EQ(grown.Bytes, 3U);
  EXPECT_EQ(grown.Text, Bad);
  EXPECT_TRUE(grown.Truncated);
}

TEST(RunReportText, TailOfAnOutputOverOneMebibyte) {
  std::string output;
  for (std::size_t i = 0; i < (std::size_t{1} << 19U); ++i) {
    output += "\xE2\x82\xAC";
  }
  output += "\xFF";
  const TextTail tail = TailOf(output);
  EXPECT_EQ(tail.Bytes, output.size());
  EXPECT_TRUE(tail.Truncated);
  EXPECT_LE(tail.Text.size(), ReportTextLimit);
  EXPECT_EQ(tail.Text.size() % 3, 0U);
  EXPECT_TRUE(tail.Text.starts_with("\xE2\x82\xAC"));
  EXPECT_TRUE(tail.Text.ends_with("\xE2\x82\xAC" + Bad));
  EXPECT_EQ(RepairUtf8(tail.Text), tail.Text);
}

TEST(RunReportText, CharacterStartSkipsAtMostThreeContinuationBytes) {
  EXPECT_EQ(CharacterStart("\xE2\x82\xAC", 1), 3U);
  EXPECT_EQ(CharacterStart("a\x80\x80\x80\x80", 1), 4U);
  EXPECT_EQ(CharacterStart("ab", 1), 1U);
}

TEST(RunReportTime, IsoUtcWithMilliseconds) {
  using namespace std::chrono;
  const sys_days day = year{2026} / December / 24;
  EXPECT_EQ(FormatUtcTime(day + hours(5) + minutes(20) + milliseconds(123)),
            "2026-12-24T05:20:00.123Z");
  EXPECT_EQ(FormatUtcTime(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(FormatUtcTime(sys_days{year{2024} / February / 29} + hours(23) + minutes(59) +
                          seconds(59) + milliseconds(999)),
            "2024-02-29T23:59:59.999Z");
}

TEST(RunReportOption, GivenEmptyOrAbsent) {
  using Arguments = std::vector<std::string>;
  EXPECT_EQ(ReportFileOption(Arguments{"velmora", "--json=a"}), std::nullopt);
  EXPECT_EQ(ReportFileOption(Arguments{"velmora", "--report=r.json"}), "r.json");
  EXPECT_EQ(ReportFileOption(Arguments{"velmora", "/report=r.json"}),
            SlashFormsAreOptions() ? std::optional<std::string>("r.json") : std::nullopt);
  EXPECT_EQ(ReportFileOption(Arguments{"velmora", "--report="}), "");
  EXPECT_EQ(ReportFileOption(Arguments{"--report=r.json"}), std::nullopt);  // argument 0
}

// A runner whose commands wait until the test lets them go, so that a run can be ended while
// a task runs. Shared with the worker, which may outlive a test by a moment.
struct Gate {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Running = false;
  bool Release = false;
};

class RunReportFixture : public RunControllerFixture {
 protected:
  void TearDown() override {
    Release();
    RunControllerFixture::TearDown();
  }

  void CreateRun(const std::string& json, CommandRunner runner = test::FakeRun) {
    file_ = std::make_unique<test::TempFile>(json);
    Create({"--json=" + file_->Path(), "--report=unused.json"}, std::move(runner));
    ASSERT_NE(controller_->Report(), nullptr);
  }

  CommandRunner WaitingRunner() {
    return [gate = gate_](const std::string&) {
      std::unique_lock lock(gate->Mutex);
      gate->Running = true;
      gate->Changed.notify_all();
      gate->Changed.wait(lock, [&] { return gate->Release; });
      return std::string("late");
    };
  }
  void WaitUntilRunning() {
    ASSERT_TRUE(mainThread_.PumpUntil([this] {
      const std::lock_guard guard(gate_->Mutex);
      return gate_->Running;
    }));
  }
  void Release() {
    {
      const std::lock_guard guard(gate_->Mutex);
      gate_->Release = true;
    }
    gate_->Changed.notify_all();
  }

  // The report as the program would write it now, parsed.
  rapidjson::Document Report() {
    const std::string json = controller_->Report()->ToJson(
        {controller_->Outcome(), controller_->ExitStatus(), "9.8.7.6"});
    rapidjson::Document parsed;
    parsed.Parse(json.c_str(), json.size());
    EXPECT_FALSE(parsed.HasParseError()) << json;
    return parsed;
  }

  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

std::string Text(const rapidjson::Value& value) {
  return value.IsString() ? std::string(value.GetString(), value.GetStringLength())
                          : "(not a text)";
}

// A failure of a task with "stoponfailure" ends the run there: the tasks after it are not run,
// one log line says so, the exit status is 1; a failure without it does not. Each task's
// options are recorded, defaults taken in, its input by size only; a task whose option is
// wrong fails without running.
TEST_F(RunReportFixture, AStopOnFailureEndsTheRunAndEveryTaskRecordsItsOptions) {
  std::vector<std::string> ran;
  CreateRun(R"({"title":"T","description":"","canclose":false,"timeout":20,
      "env":{"A":"doc","B":"doc"},"tasks":[
      {"description":"fails, goes on","command":"fail"},
      {"description":"bad option","command":"never","timeout":"ten"},
      {"description":"ok","command":"ok","input":"secret\n","env":{"A":"task","C":null},
       "shell":true},
      {"description":"stops","command":"fail","stoponfailure":true,"Timeout":0.5},
      {"description":"later","command":"ok"}]})",
            [&ran](const TaskCommand& task) -> std::string {
              ran.push_back(task.CommandLine);
              if (task.CommandLine == "fail") {
                throw Exception("it failed");
              }
              return "fine";
            });
  RunToEnd();
  EXPECT_EQ(ran, (std::vector<std::string>{"fail", "ok", "fail"}));
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(),
                       "STOPPED : task 4 failed and has \"stoponfailure\"; the tasks after it do "
                       "not run"),
            1);
  EXPECT_EQ(view_.log.back(),
            "STOPPED : task 4 failed and has \"stoponfailure\"; the tasks after it do not run");
  EXPECT_EQ(controller_->ExitStatus(), FailedExitStatus);

  const rapidjson::Document report = Report();
  EXPECT_EQ(Text(report["outcome"]), "stopped-on-failure");
  EXPECT_EQ(report["exit_status"].GetInt(), FailedExitStatus);
  const auto& tasks = report["tasks"];
  ASSERT_EQ(tasks.Size(), 5U);
  const char* statuses[] = {"failed", "failed", "succeeded", "failed", "not-run"};
  for (rapidjson::SizeType i = 0; i < tasks.Size(); ++i) {
    EXPECT_EQ(Text(tasks[i]["status"]), statuses[i]) << i;
  }
  EXPECT_EQ(Text(tasks[1]["error"]),
            R"("timeout" must be a number of seconds greater than 0, not the text "ten")");

  const auto json = [](const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
  };
  EXPECT_EQ(json(tasks[0]["options"]),
            R"({"workdir":null,"env":{"A":"doc","B":"doc"},"timeout":20.0,"input_bytes":null,)"
            R"("shell":false,"stoponfailure":false})");
  EXPECT_EQ(json(tasks[2]["options"]),
            R"({"workdir":null,"env":{"A":"task","B":"doc","C":null},"timeout":20.0,)"
            R"("input_bytes":7,"shell":true,"stoponfailure":false})");
  EXPECT_EQ(json(tasks[3]["options"]),
            R"({"workdir":null,"env":{"A":"doc","B":"doc"},"timeout":0.5,"input_bytes":null,)"
            R"("shell":false,"stoponfailure":true})");
  EXPECT_EQ(json(tasks[4]["options"]), json(tasks[0]["options"]));
}

// A succeeding task, one failing with an exit code, one that cannot start, an item passed
// over, an entry the walk cannot start, and a task never reached.
TEST_F(RunReportFixture, RecordsEachTaskReachedAndTheTasksNotRun) {
  CreateRun(R"({"title":"T\u00e9","description":"","canclose":false,"tasks":[
      {"description":"ok","command":"c1"}, "passed over",
      {"description":"exits","command":"exit3"},
      {"description":"missing","command":"nostart"},
      {"command":"no description"},
      {"description":"later","command":"c5"}, 7]})",
            [](const std::string& commandLine) -> std::string {
              if (commandLine == "exit3") {
                throw EExitCode("System error, (OS Code 3):\r\n : why", 3, "partial \xFF");
              }
              if (commandLine == "nostart") {
                throw EOSError("System error, (OS Code 2):\r\nNo such file or directory", 2);
              }
              return "out of " + commandLine;
            });
  RunToEnd();
  const rapidjson::Document report = Report();
  EXPECT_EQ(Text(report["version"]), "9.8.7.6");
  EXPECT_EQ(Text(report["document"]), file_->Path());
  EXPECT_FALSE(report["demo"].GetBool());
  EXPECT_EQ(Text(report["title"]), "T\xC3\xA9");
  EXPECT_EQ(Text(report["outcome"]), "ended-by-error");
  EXPECT_EQ(report["exit_status"].GetInt(), FailedExitStatus);
  EXPECT_GE(report["duration_ms"].GetInt64(), 0);

  const auto& tasks = report["tasks"];
  ASSERT_EQ(tasks.Size(), 5U);
  struct Expected {
    int Index;
    const char* Status;
    int ExitCode;        // -1: null
    const char* Output;  // null: null
    const char* Error;
  };
  // The system error's CR LF is the platform's line end in the report: LF but on Windows.
#ifdef _WIN32
  const std::string lineEnd = "\r\n";
#else
  const std::string lineEnd = "\n";
#endif
  const std::string exitError = "System error, (OS Code 3):" + lineEnd + " : why";
  const std::string startError =
      "System error, (OS Code 2):" + lineEnd + "No such file or directory";
  const Expected expected[] = {
      {0, "succeeded", 0, "out of c1", nullptr},
      {2, "failed", 3, "partial \xEF\xBF\xBD", exitError.c_str()},
      {3, "failed", -1, nullptr, startError.c_str()},
      {4, "failed", -1, nullptr, "[description] property not found"},
      {5, "not-run", -1, nullptr, nullptr},
  };
  for (rapidjson::SizeType i = 0; i < tasks.Size(); ++i) {
    SCOPED_TRACE(i);
    const auto& task = tasks[i];
    const Expected& e = expected[i];
    EXPECT_EQ(task["number"].GetInt(), static_cast<int>(i) + 1);
    EXPECT_EQ(task["index"].GetInt(), e.Index);
    EXPECT_EQ(Text(task["status"]), e.Status);
    if (e.ExitCode < 0) {
      EXPECT_TRUE(task["exit_code"].IsNull());
    } else {
      EXPECT_EQ(task["exit_code"].GetInt(), e.ExitCode);
    }
    if (e.Output == nullptr) {
      EXPECT_TRUE(task["output"].IsNull());
      EXPECT_TRUE(task["output_bytes"].IsNull());
    } else {
      EXPECT_EQ(Text(task["output"]), e.Output);
      EXPECT_FALSE(task["output_truncated"].GetBool());
    }
    if (e.Error == nullptr) {
      EXPECT_TRUE(task["error"].IsNull());
    } else {
      EXPECT_EQ(Text(task["error"]), e.Error);
    }
    EXPECT_EQ(task["started"].IsNull(), std::string(e.Status) == "not-run");
  }
  EXPECT_EQ(tasks[1]["output_bytes"].GetInt(), 9);  // the bytes the command wrote
  EXPECT_TRUE(tasks[3]["description"].IsNull());
  EXPECT_EQ(Text(tasks[3]["command"]), "no description");
  EXPECT_EQ(Text(tasks[4]["description"]), "later");
}

TEST_F(RunReportFixture, AllTasksDoneIsCompleted) {
  CreateRun(R"({"title":"t","description":"","canclose":false,"tasks":[
      {"description":"a","command":"c1"},{"description":"b","command":"c2"}]})");
  RunToEnd();
  const rapidjson::Document report = Report();
  EXPECT_EQ(Text(report["outcome"]), "completed");
  EXPECT_EQ(report["exit_status"].GetInt(), 0);
  EXPECT_EQ(Text(report["tasks"][1]["output"]), "out of c2");
  EXPECT_EQ(report["tasks"][1]["output_bytes"].GetInt(), 9);
}

// Closed by the user (here Ctrl+C, as canclose allows) or terminated while a task runs: that
// task is "interrupted", the rest are not run.
TEST_F(RunReportFixture, EndedWhileATaskRuns) {
  struct Case {
    bool Terminate;
    const char* Outcome;
    int Status;
  };
  for (const Case& c : {Case{false, "closed", 1}, Case{true, "terminated", 128 + 15}}) {
    SCOPED_TRACE(c.Outcome);
    view_ = test::FakeView();
    gate_ = std::make_shared<Gate>();
    CreateRun(R"({"title":"t","description":"","canclose":true,"tasks":[
        {"description":"a","command":"c1"},{"description":"b","command":"c2"}]})",
              WaitingRunner());
    controller_->Show();
    WaitUntilRunning();
    if (c.Terminate) {
      controller_->Terminate(15);
    } else {
      controller_->Interrupt();
      ASSERT_EQ(view_.closeRequests, 1);
      EXPECT_TRUE(controller_->FormCloseQuery());  // the form's answer to the request
    }
    const rapidjson::Document report = Report();
    EXPECT_EQ(Text(report["outcome"]), c.Outcome);
    EXPECT_EQ(report["exit_status"].GetInt(), c.Status);
    ASSERT_EQ(report["tasks"].Size(), 2U);
    EXPECT_EQ(Text(report["tasks"][0]["status"]), "interrupted");
    EXPECT_TRUE(report["tasks"][0]["exit_code"].IsNull());
    EXPECT_TRUE(report["tasks"][0]["output"].IsNull());
    EXPECT_EQ(Text(report["tasks"][1]["status"]), "not-run");
    Release();
  }
}

TEST_F(RunReportFixture, RunsThatNeverStart) {
  struct Case {
    const char* Name;
    std::string Json;  // empty: no file at all
    bool IgnoreError;
    const char* Outcome;
    std::size_t NotRun;
  };
  const Case cases[] = {
      {"missing file", "", true, "no-document", 0},
      {"empty object", "{}", true, "no-document", 0},
      {"error box, end the program",
       R"({"title":"t","canclose":true,"tasks":[{"description":"a","command":"c"}]})", false,
       "ended-by-error", 1},
      {"error box ignored, then closed",
       R"({"title":"t","canclose":true,"tasks":[{"description":"a","command":"c"}]})", true,
       "closed", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    view_ = test::FakeView();
    errorBox_ = test::FakeErrorBox();
    errorBox_.ignore = c.IgnoreError;
    if (c.Json.empty()) {
      Create({"--json=/nonexistent/tasks.json", "--report=unused.json"});
    } else {
      CreateRun(c.Json);
    }
    controller_->Show();
    const rapidjson::Document report = Report();
    EXPECT_EQ(Text(report["outcome"]), c.Outcome);
    EXPECT_EQ(report["exit_status"].GetInt(), NoDocumentExitStatus);
    ASSERT_EQ(report["tasks"].Size(), c.NotRun);
    if (c.NotRun != 0) {
      EXPECT_EQ(Text(report["tasks"][0]["status"]), "not-run");
    }
  }
}

TEST_F(RunReportFixture, DemonstrationRunHasNoDocumentFile) {
  Create({"demo", "--report=unused.json"}, test::FakeRun);
  controller_->Show();
  const rapidjson::Document report = Report();
  EXPECT_TRUE(report["document"].IsNull());
  EXPECT_TRUE(report["demo"].GetBool());
  EXPECT_EQ(Text(report["title"]), "Mon titre de fen\xC3\xAAtre");
  EXPECT_EQ(report["tasks"].Size(), 4U);
}

// The done handler can fail after the success was recorded; the task then counts as failed.
TEST(RunReportRecord, AFailureAfterTheSuccessReplacesIt) {
  auto doc = std::make_shared<TaskDocument>();
  ASSERT_TRUE(doc->LoadFromBytes(R"({"tasks":[{"description":"a","command":"c"}]})"));
  RunReport report("unused.json");
  report.SetDocument("tasks.json", false, doc);
  report.TaskStarted(doc->ArrayMember("tasks").Item(0));
  report.TaskSucceeded("out");
  report.TaskFailed("Out of memory", nullptr);
  rapidjson::Document parsed;
  parsed.Parse(report.ToJson({RunOutcome::Completed, 1, ""}).c_str());
  ASSERT_TRUE(parsed.IsObject());
  const auto& task = parsed["tasks"][0];
  EXPECT_EQ(Text(task["status"]), "failed");
  EXPECT_EQ(Text(task["error"]), "Out of memory");
  EXPECT_TRUE(task["exit_code"].IsNull());
  EXPECT_TRUE(task["output"].IsNull());
}

// The program's two steps: the file is tried before the run, the report written after it; a
// folder gone by the end gives the line and status 2 instead of a report.
TEST_F(RunReportFixture, PrepareAndFinish) {
  const ScratchFolder folder;
  const fs::path target = folder.Path() / "sub" / "report.json";
  const std::vector<std::string> arguments{"velmora", "--report=" + target.string()};
  std::ostringstream lines;
  EXPECT_FALSE(PrepareRunReport(arguments, lines));
  EXPECT_EQ(lines.str(), "velmora: cannot write the report \"" + target.string() +
                             "\": " + report_test::MissingFolderReason() + "\n");
  fs::create_directory(target.parent_path());
  lines.str("");
  EXPECT_TRUE(PrepareRunReport(arguments, lines));
  EXPECT_TRUE(PrepareRunReport(std::vector<std::string>{"velmora"}, lines));
  EXPECT_EQ(lines.str(), "");
  EXPECT_TRUE(fs::is_empty(target.parent_path()));

  file_ = std::make_unique<test::TempFile>(
      R"({"title":"t","description":"","canclose":false,"tasks":[{"description":"a","command":"c"}]})");
  Create({"--json=" + file_->Path(), "--report=" + target.string()});
  RunToEnd();
  EXPECT_EQ(DecideExitStatus(*controller_, lines), SucceededExitStatus);
  rapidjson::Document written;
  written.Parse(ReadWholeFile(target).c_str());
  ASSERT_TRUE(written.IsObject());
  EXPECT_EQ(Text(written["outcome"]), "completed");
  EXPECT_EQ(Text(written["tasks"][0]["output"]), "out of c");

  fs::remove_all(target.parent_path());
  EXPECT_EQ(DecideExitStatus(*controller_, lines), ReportFailedExitStatus);
  EXPECT_EQ(lines.str(), "velmora: cannot write the report \"" + target.string() +
                             "\": " + report_test::MissingFolderReason() + "\n");
}

}  // namespace
}  // namespace velmora
