// A task's options from the document to the child: each member given, absent, of a wrong type
// or value, and a document default that the task's own member overrides, run through the
// program's own runner with the helper program as the command.
#include "document/task_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "exec/run_command.h"
#include "exec_test_support.h"
#include "run/task_command.h"
#include "support/json_text.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using exec_test::Helper;

struct Outcome {
  std::vector<std::string> Problems;
  std::string Output;  // or the failure's message
  TaskOptions Options;
};

// The first task of a document whose top level holds `defaults` and whose task holds `task`
// (members after "command"), read and, when it reads without problems, run.
Outcome RunFirstTask(const std::string& command, const std::string& task,
                     const std::string& defaults = "") {
  const std::string json = "{" + defaults + (defaults.empty() ? "" : ",") +
                           R"("tasks":[{"description":"d","command":)" + test::JsonText(command) +
                           (task.empty() ? "" : ",") + task + "}]}";
  TaskDocument doc;
  std::string reason;
  EXPECT_TRUE(doc.LoadFromBytes(json, &reason)) << reason << "\n" << json;
  const DocNode entry = doc.ArrayMember("tasks").Item(0);
  TaskOptionsReading reading = ReadTaskOptions(doc.Root(), entry);
  Outcome outcome;
  for (const OptionProblem& problem : reading.Problems) {
    outcome.Problems.push_back(problem.Text);
  }
  outcome.Options = reading.Options;
  if (reading.Problems.empty()) {
    try {
      outcome.Output = RunTaskCommand({entry.ReadText("command"), std::move(reading.Options)});
    } catch (const Exception& error) {
      outcome.Output = error.Message();
    }
  }
  return outcome;
}

struct MemberCase {
  const char* Name;
  std::string Command;
  std::string Task;
  std::string Defaults;
  std::vector<std::string> Problems;
  std::string Output;
};

void RunCases(const std::vector<MemberCase>& cases) {
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Outcome outcome = RunFirstTask(c.Command, c.Task, c.Defaults);
    EXPECT_EQ(outcome.Problems, c.Problems);
    EXPECT_EQ(outcome.Output, c.Output);
  }
}

bool SameFolder(const std::string& printed, const std::filesystem::path& expected) {
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::u8path(printed), expected, error);
}

TEST(TaskOptions, WorkDir) {
  const test::ScratchFolder first("velmora-workdir");
  const test::ScratchFolder second("velmora-workdir");
  const std::string one = exec_test::Utf8Path(first.Path());
  const std::string two = exec_test::Utf8Path(second.Path());
  const std::string cwd = Helper("cwd");

  EXPECT_TRUE(
      SameFolder(RunFirstTask(cwd, R"("workdir":)" + test::JsonText(one)).Output, first.Path()));
  EXPECT_TRUE(SameFolder(RunFirstTask(cwd, "").Output, std::filesystem::current_path()));
  EXPECT_TRUE(SameFolder(RunFirstTask(cwd, R"("WorkDir":)" + test::JsonText(two),
                                      R"("workdir":)" + test::JsonText(one))
                             .Output,
                         second.Path()));
  EXPECT_TRUE(SameFolder(RunFirstTask(cwd, "", R"("workdir":)" + test::JsonText(one)).Output,
                         first.Path()));

  const std::string missing = one + "/no-such-folder";
  RunCases({
      {"a number",
       cwd,
       R"("workdir":5)",
       "",
       {R"("workdir" must be the name of a folder, not the number 5)"},
       ""},
      {"empty",
       cwd,
       R"("workdir":"")",
       "",
       {R"("workdir" must be the name of a folder, not the text "")"},
       ""},
      {"missing folder",
       cwd,
       R"("workdir":)" + test::JsonText(missing),
       "",
       {R"("workdir" names no folder that exists: )" + test::JsonText(missing)},
       ""},
      {"a wrong default",
       cwd,
       "",
       R"("workdir":null)",
       {R"("workdir" (the document's default) must be the name of a folder, not null)"},
       ""},
  });
}

TEST(TaskOptions, Env) {
  const test::ScopedEnvironment inherited(
      {{"VELMORA_OPT_KEPT", "kept"}, {"VELMORA_OPT_GONE", "there"}});
  const std::string show =
      Helper("env VELMORA_OPT_A text , env VELMORA_OPT_KEPT text , env VELMORA_OPT_GONE");
  RunCases({
      {"absent", show, "", "", {}, ",kept,there"},
      {"given, and null removes",
       show,
       R"("env":{"VELMORA_OPT_A":"a b","VELMORA_OPT_GONE":null})",
       "",
       {},
       "a b,kept,"},
      {"an empty object", show, R"("env":{})", "", {}, ",kept,there"},
      {"the default changed name by name",
       show,
       R"("ENV":{"VELMORA_OPT_A":"task"})",
       R"("env":{"VELMORA_OPT_A":"doc","VELMORA_OPT_KEPT":"doc"})",
       {},
       "task,doc,there"},
      {"a text",
       show,
       R"("env":"VELMORA_OPT_A=1")",
       "",
       {R"("env" must be an object of names and texts (or null to remove a name), not the text "VELMORA_OPT_A=1")"},
       ""},
      {"a number for a value",
       show,
       R"("env":{"VELMORA_OPT_A":1})",
       "",
       {R"("env" gives "VELMORA_OPT_A" the number 1, where a text without zero bytes (or null to remove it) belongs)"},
       ""},
      {"names that cannot be set",
       show,
       R"("env":{"":"x","A=B":"y"})",
       "",
       {R"("env" holds the name "", which is empty or holds "=" or a zero byte)",
        R"("env" holds the name "A=B", which is empty or holds "=" or a zero byte)"},
       ""},
      {"a wrong default with a task's own",
       show,
       R"("env":{"VELMORA_OPT_A":"a"})",
       R"("env":[1])",
       {R"("env" (the document's default) must be an object of names and texts (or null to remove a name), not an array)"},
       ""},
  });
}

TEST(TaskOptions, Timeout) {
  const std::string slow = Helper("text started sleep 5000");
  RunCases({
      {"given", slow, R"("timeout":0.3)", "", {}, "timed out after 0.3 s"},
      {"the default overridden",
       Helper("sleep 400 text done"),
       R"("Timeout":30)",
       R"("timeout":0.1)",
       {},
       "done"},
      {"the default", slow, "", R"("timeout":0.2)", {}, "timed out after 0.2 s"},
      {"a text",
       slow,
       R"("timeout":"ten")",
       "",
       {R"("timeout" must be a number of seconds greater than 0, not the text "ten")"},
       ""},
      {"zero",
       slow,
       R"("timeout":0)",
       "",
       {R"("timeout" must be a number of seconds greater than 0, not the number 0)"},
       ""},
      {"negative",
       slow,
       R"("timeout":-1)",
       "",
       {R"("timeout" must be a number of seconds greater than 0, not the number -1)"},
       ""},
  });
  // Absent, the limit is the hour it always was, and the time-out's message the old one.
  const Outcome absent = RunFirstTask(Helper("text quick"), "");
  EXPECT_EQ(absent.Output, "quick");
  EXPECT_EQ(absent.Options.TimeoutMs(), OneHourMs);
  EXPECT_EQ(absent.Options.TimeoutMessage(), "");
  // Limits beyond any clock are held, not overflowed; tiny ones still allow a millisecond.
  EXPECT_GT(RunFirstTask(Helper("text x"), R"("timeout":1e300)").Options.TimeoutMs(),
            std::int64_t{1} << 52);
  EXPECT_EQ(RunFirstTask(Helper("text x"), R"("timeout":1e-9)").Options.TimeoutMs(), 1);
}

TEST(TaskOptions, Input) {
  const std::string cat = Helper("cat");
  RunCases({
      {"given", cat, R"("input":"yes\nsecond line\n")", "", {}, "yes\nsecond line\n"},
      {"absent: the end of input at once", cat, "", "", {}, ""},
      {"the default overridden", cat, R"("input":"task")", R"("input":"doc")", {}, "task"},
      {"the default", Helper("count"), "", R"("input":"12345")", {}, "5"},
      {"a number", cat, R"("input":5)", "", {R"("input" must be a text, not the number 5)"}, ""},
  });
}

TEST(TaskOptions, Shell) {
  const test::ScopedEnvironment variable({{"VELMORA_OPT_SHELL", "v"}});
  const exec_test::ShellProbe probe = exec_test::ShellProbeLine("VELMORA_OPT_SHELL");
  // Without the shell the line's "|" is an ordinary character of one argument.
  const std::string direct = Helper("text") + " a|b";
  RunCases({
      {"given", probe.Line, R"("shell":true)", "", {}, probe.Output},
      {"absent", direct, "", "", {}, "a|b"},
      {"the default overridden", direct, R"("SHELL":false)", R"("shell":true)", {}, "a|b"},
      {"the default", probe.Line, "", R"("shell":true)", {}, probe.Output},
      {"a text",
       direct,
       R"("shell":"yes")",
       "",
       {R"("shell" must be true or false, not the text "yes")"},
       ""},
      {"a number",
       direct,
       R"("shell":1)",
       "",
       {R"("shell" must be true or false, not the number 1)"},
       ""},
  });
}

TEST(TaskOptions, StopOnFailure) {
  const std::string ok = Helper("text ok");
  struct Case {
    const char* Name;
    std::string Task;
    std::string Defaults;
    bool Stops;
    std::vector<std::string> Problems;
  };
  const Case cases[] = {
      {"given", R"("stoponfailure":true)", "", true, {}},
      {"absent", "", "", false, {}},
      {"the default overridden", R"("StopOnFailure":false)", R"("stoponfailure":true)", false, {}},
      {"the default", "", R"("stoponfailure":true)", true, {}},
      // Unreadable, it stops the run: its author meant it to.
      {"a text",
       R"("stoponfailure":"no")",
       "",
       true,
       {R"("stoponfailure" must be true or false, not the text "no")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Outcome outcome = RunFirstTask(ok, c.Task, c.Defaults);
    EXPECT_EQ(outcome.Options.StopOnFailure, c.Stops);
    EXPECT_EQ(outcome.Problems, c.Problems);
  }
}

}  // namespace
}  // namespace velmora
