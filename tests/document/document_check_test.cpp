// The document check over the documents of the loading rules: its exit status, what it prints
// and the line a start would print when nothing would run.
#include "document/document_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run/run_controller_fixture.h"

namespace velmora {
namespace {

struct CheckCase {
  const char* Name;
  std::string Json;  // "MISSING": no such file
  CheckStatus Status;
  std::vector<std::string> Lines;  // each must be among the output's lines; "FILE": the file
  std::string Error;               // the whole error output
};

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
       "{" + head +
           R"(,"tasks":[{"description":"a","command":"x"},{"description":"b","command":"y"}]})",
       CheckWouldRun,
       {"Document: \"FILE\"", "Title: \"T\"", "Description: \"D\"", "canclose: false",
        "Items in \"tasks\": 2, of which tasks: 2", "Result: every task would run"},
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
       {"Task 2, tasks[1]: \"command\" is missing",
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
        "Task 1, tasks[4]: \"description\" is empty",
        "Task 1, tasks[4]: \"command\" is not a text: the number 7, read as \"7\"",
        "Task 2, tasks[5]: \"description\" is missing (the task is an array, which has no "
        "members)",
        "Task 3, tasks[6]: \"description\" is not a text: an object, read as \"{\\\"a\\\":1}\"",
        "Task 3, tasks[6]: \"command\" is not a text: null, read as \"\"",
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
