// The document check over the documents of the loading rules: its exit status, what it prints
// and the line a start would print when nothing would run.
#include "document/document_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run/run_controller_fixture.h"
#include "support/json_text.h"

namespace velmora {
namespace {

// A program found on the search path of every system that runs the tests, and a command line
// with it whose words the check shows.
#ifdef _WIN32
const std::string Found = "cmd.exe";
const std::string FoundLine = R"(cmd.exe /C \"a b\")";
#else
const std::string Found = "sh";
const std::string FoundLine = R"(sh -c 'a b')";
#endif
const std::string FoundWords =
    "  Words: \"" + Found + "\" \"" + (Found == "sh" ? "-c" : "/C") + "\" \"a b\"";

struct CheckCase {
  const char* Name;
  std::string Json;  // "MISSING": no such file
  CheckStatus Status;
  std::vector<std::string> Lines;  // each must be among the output's lines; "FILE": the file
  std::string Error;               // the whole error output
};

std::string Plural(std::size_t flags) {
  return "Result: " + std::to_string(flags) + (flags == 1 ? " flag" : " flags");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The file's name as the check's lines quote it: backslashes and quotes escaped.
std::string QuotedName(const std::string& file) {
  std::string quoted;
  for (const char c : file) {
    if (c == '\\' || c == '"') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted;
}

std::string WithFile(std::string text, const std::string& file) {
  for (auto at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at)) {
    text.replace(at, 4, file);
    at += file.size();
  }
  return text;
}

TEST(DocumentCheck, DocumentsOfTheLoadingRules) {
  const std::string head = R"("title":"T","description":"D","canclose":false)";
  const CheckCase cases[] = {
      {"valid",
       "{" + head + R"(,"tasks":[{"description":"a","command":")" + Found +
           R"("},{"description":"b","command":")" + FoundLine + R"("}]})",
       CheckWouldRun,
       {"Document: \"FILE\"", "Title: \"T\"", "Description: \"D\"", "canclose: false",
        "Items in \"tasks\": 2, of which tasks: 2", "Task 2, tasks[1]", "  Description: \"b\"",
        FoundWords, "  Options: none", "Result: every task would run"},
       ""},
      {"empty object",
       "{}",
       CheckNothingRuns,
       {},
       "velmora: The task document \"FILE\" is an empty object\n"},
      {"empty array",
       "[]",
       CheckNothingRuns,
       {},
       "velmora: The task document \"FILE\" is an empty array\n"},
      {"null", "null", CheckNothingRuns, {}, "velmora: The task document \"FILE\" is null\n"},
      {"not an object",
       "3",
       CheckNothingRuns,
       {},
       "velmora: The task document \"FILE\" is not a JSON object or array\n"},
      {"missing file",
       "MISSING",
       CheckNothingRuns,
       {},
       "velmora: Cannot read the task document \"FILE\": No such file or directory\n"},
      {"no tasks array",
       "{" + head + R"(,"taks":[]})",
       CheckNothingRuns,
       {"Items in \"tasks\": none, the document has no \"tasks\" array",
        "Result: nothing would run"},
       "velmora: The task document \"FILE\" has no \"tasks\" array\n"},
      {"empty task list",
       "{" + head + R"(,"tasks":[]})",
       CheckWouldRun,
       {"Items in \"tasks\": 0, of which tasks: 0", "Result: every task would run"},
       ""},
      {"task 2 without a command",
       "{" + head + R"(,"tasks":[{"description":"a","command":"x"},{"description":"b"},
           {"description":"c","command":"z"},{"description":"d","command":"w"}]})",
       CheckWouldStop,
       {"  Flag: \"command\" is missing",
        "Result: the walk would stop at task 2, tasks[1]: \"command\" is missing; 2 later tasks "
        "would not run"},
       ""},
      {"items passed over and members that are not texts",
       "{" + head + R"(,"tasks":["text",5,null,true,{"description":"","command":7},
           ["array task"],{"description":{"a":1},"command":null}]})",
       CheckWouldStop,
       {"Items in \"tasks\": 7, of which tasks: 3",
        "Passed over: tasks[0], the text \"text\" (only objects and arrays are tasks)",
        "Passed over: tasks[1], the number 5 (only objects and arrays are tasks)",
        "Passed over: tasks[2], null (only objects and arrays are tasks)",
        "Passed over: tasks[3], the Boolean true (only objects and arrays are tasks)",
        "  Note: \"description\" is empty",
        "  Note: \"command\" is not a text: the number 7, read as \"7\"",
        "  Flag: \"description\" is missing (the task is an array, which has no members)",
        "  Note: \"description\" is not a text: an object, read as \"{\\\"a\\\":1}\"",
        "  Note: \"command\" is not a text: null, read as \"\"",
        "Result: the walk would stop at task 2, tasks[5]: \"description\" is missing; 1 later "
        "task would not run"},
       ""},
      {"missing title, and canclose read from a text",
       R"({"description":"D","canclose":"yes","tasks":[{"description":"a","command":"x"}]})",
       CheckNothingRuns,
       {"Title: missing", "canclose: true (read from the text \"yes\")",
        "Result: nothing would run"},
       "velmora: [title] property not found\n"},
      {"top-level array",
       R"([{"description":"a","command":"x"}])",
       CheckNothingRuns,
       {"Title: missing", "Description: missing", "canclose: missing"},
       "velmora: [title] property not found\n"},
      {"the end's choices, each on a line of its own",
       "{" + head + R"(,"KeepOpen":"failure","notify":true,"tasks":[]})",
       CheckWouldRun,
       {"canclose: false", "keepopen: the text \"failure\"", "notify: the Boolean true",
        "Result: every task would run"},
       ""},
      {"a keepopen the window would refuse: nothing would run",
       "{" + head + R"(,"keepopen":"always","tasks":[{"description":"a","command":"x"}]})",
       CheckNothingRuns,
       {"keepopen: the text \"always\"", "Result: nothing would run"},
       "velmora: \"keepopen\" takes true, false or \"failure\"\n"},
      {"names in another letter case, a multi-line title",
       R"({"TITLE":"two\nlines","Description":"D","CanClose":1,"Tasks":[]})",
       CheckWouldRun,
       {"Title: \"two\\nlines\"", "canclose: true (read from the number 1)"},
       ""},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<test::TempFile> file;
    std::string fileName = "/nonexistent/velmora-tasks.json";
    if (c.Json != "MISSING") {
      file.emplace(c.Json);
      fileName = file->Path();
    }
    const std::vector<std::string> arguments{"velmora", "--check", "--json=" + fileName};
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(RunDocumentCheck(arguments, out, errors), c.Status);
    const std::vector<std::string> lines = Lines(out.str());
    for (const std::string& expected : c.Lines) {
      const std::string line = WithFile(expected, QuotedName(fileName));
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << "no line: " << line << "\nin:\n"
          << out.str();
    }
    if (c.Lines.empty()) {
      EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(errors.str(), WithFile(c.Error, fileName));
  }
}

// Each thing that keeps a task from running as written is a flag in its block, and any flag
// ends the check with 1; a document whose every task would run as written, options and all,
// ends it with 0.
TEST(DocumentCheck, FlagsInEachTasksBlock) {
  const std::string head = R"("title":"T","description":"D","canclose":false)";
  const test::TempFile folder("");
  const std::string missingFolder = folder.Path() + "-no-such-folder";
  struct FlagCase {
    const char* Name;
    std::string Task;  // members of the task after "description"
    std::vector<std::string> Lines;
  };
  const FlagCase cases[] = {
      {"an empty command", R"("command":"")", {"  Flag: the command is empty or blank"}},
      {"a blank command",
       R"("command":" \t\n ")",
       {"  Program: none", "  Words: none", "  Flag: the command is empty or blank"}},
      {"an unbalanced quote",
       R"("command":"\"unclosed")",
       {"  Flag: the command has an unbalanced quote (or ends in a backslash)"}},
      {"a program not found",
       R"("command":"velmora-no-such-program --x")",
       {"  Program: not found (\"velmora-no-such-program\")",
        "  Flag: the program \"velmora-no-such-program\" is not found"}},
      {"a missing work folder",
       R"("command":")" + Found + R"(","workdir":)" + test::JsonText(missingFolder),
       {"  Flag: \"workdir\" names no folder that exists: " + test::JsonText(missingFolder)}},
      {"wrong members",
       R"("command":")" + Found + R"(","timeout":"ten","env":"A=1","shell":1)",
       {"  Flag: \"timeout\" must be a number of seconds greater than 0, not the text \"ten\"",
        "  Flag: \"env\" must be an object of names and texts (or null to remove a name), not the "
        "text \"A=1\"",
        "  Flag: \"shell\" must be true or false, not the number 1"}},
      {"unknown members",
       R"("command":")" + Found + R"(","workdri":".","StopOnFailur":true,"colour":1)",
       {"  Flag: unknown member \"workdri\" (did you mean \"workdir\"?)",
        "  Flag: unknown member \"StopOnFailur\" (did you mean \"stoponfailure\"?)",
        "  Flag: unknown member \"colour\""}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TempFile file("{" + head + R"(,"tasks":[{"description":"ok","command":")" + Found +
                              R"("},{"description":"x",)" + c.Task + "}]}");
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(
        RunDocumentCheck(std::vector<std::string>{"velmora", "--check", "--json=" + file.Path()},
                         out, errors),
        CheckFlagged);
    std::vector<std::string> expected = c.Lines;
    expected.push_back(Plural(static_cast<std::size_t>(std::count_if(
                           c.Lines.begin(), c.Lines.end(),
                           [](const std::string& line) { return line.starts_with("  Flag: "); }))) +
                       ", in task 2");
    const std::vector<std::string> lines = Lines(out.str());
    for (const std::string& line : expected) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << "no line: " << line << "\nin:\n"
          << out.str();
    }
    // Task 1 has no flag.
    const auto second = std::find(lines.begin(), lines.end(), "Task 2, tasks[1]");
    ASSERT_NE(second, lines.end());
    EXPECT_TRUE(std::none_of(lines.begin(), second,
                             [](const std::string& line) { return line.starts_with("  Flag: "); }));
    EXPECT_EQ(errors.str(), "");
  }

  // Every option in effect, as the task runs with it, defaults taken in.
  const test::TempFile clean("{" + head + R"(,"shell":true,"timeout":0.5,"tasks":[
      {"description":"all","command":"echo a && echo b | cat","workdir":".","env":{"A":"1","B":null},
       "input":"four","StopOnFailure":true,"Timeout":30}]})");
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(
      RunDocumentCheck(std::vector<std::string>{"velmora", "--check", "--json=" + clean.Path()},
                       out, errors),
      CheckWouldRun);
  const std::vector<std::string> lines = Lines(out.str());
  const std::vector<std::string> block(std::find(lines.begin(), lines.end(), "Task 1, tasks[0]"),
                                       lines.end());
  ASSERT_EQ(block.size(), 6U) << out.str();
  EXPECT_EQ(block[1], "  Description: \"all\"");
  EXPECT_TRUE(block[2].starts_with("  Program: \"")) << block[2];
  EXPECT_EQ(block[3], "  Words: through the shell");
  EXPECT_EQ(block[4],
            R"(  Options: workdir="." env={"A":"1","B":null} timeout=30 input_bytes=4 shell=true )"
            R"(stoponfailure=true)");
  EXPECT_EQ(block[5], "Result: every task would run");
}

TEST(DocumentCheck, NearestTaskMember) {
  const std::pair<const char*, const char*> cases[] = {
      {"workdri", "workdir"}, {"WORKDIR", "workdir"},        {"comand", "command"}, {"enviro", ""},
      {"envv", "env"},        {"timout", "timeout"},         {"shel", "shell"},     {"xyz", ""},
      {"inptu", "input"},     {"descripton", "description"},
  };
  for (const auto& [name, nearest] : cases) {
    EXPECT_EQ(NearestTaskMember(name), nearest) << name;
  }
}

TEST(DocumentCheck, TheBuiltInDocumentAndNoDocument) {
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(RunDocumentCheck(std::vector<std::string>{"velmora", "demo", "--check"}, out, errors),
            CheckWouldRun);
  EXPECT_EQ(Lines(out.str()).front(), "Document: the built-in demonstration");
  EXPECT_EQ(errors.str(), "");

  out.str("");
  EXPECT_EQ(RunDocumentCheck(std::vector<std::string>{"velmora", "--check"}, out, errors),
            CheckNothingRuns);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(errors.str(),
            "velmora: no task document; start with 'velmora demo' or 'velmora --json=FILE'\n");
}

TEST(DocumentCheck, OnlyAnArgumentThatIsExactlyCheck) {
  using Arguments = std::vector<std::string>;
  EXPECT_TRUE(IsCheckRun(Arguments{"velmora", "--json=a", "--check"}));
  EXPECT_FALSE(IsCheckRun(Arguments{"velmora", "--check=yes"}));
  EXPECT_FALSE(IsCheckRun(Arguments{"velmora", "--Check"}));
  EXPECT_FALSE(IsCheckRun(Arguments{"--check"}));
}

}  // namespace
}  // namespace velmora
