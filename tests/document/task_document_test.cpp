#include "document/task_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/demo_command.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;

// A file holding the given bytes in a fresh temporary folder, removed with the object.
class TempFile {
 public:
  explicit TempFile(std::string_view bytes) : path_((folder_.Path() / "tasks.json").string()) {
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string& Path() const { return path_; }
  std::string Dir() const { return folder_.Path().string(); }

 private:
  test::ScratchFolder folder_{"velmora_doc"};
  std::string path_;
};

// UTF-16LE bytes with the mark, for ASCII and BMP/astral text given as code points.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFFU));
    bytes.push_back(static_cast<char>(unit >> 8U));
  }
  return bytes;
}

TEST(TaskDocumentLoad, AcceptsOnlyObjectsArraysAndNull) {
  struct Case {
    std::string Bytes;
    bool Loads;
    bool Usable;
    std::string Reason;  // expected part of the reason when the load fails
  };
  const std::vector<Case> cases = {
      {"{}", true, false, ""},
      {"[]", true, false, ""},
      {"null", true, false, ""},
      {"NULL", true, false, ""},
      {"nUlL", true, false, ""},
      {"{\"a\":1}", true, true, ""},
      {"[0]", true, true, ""},
      {std::string(" \t\r\n\x01\x1F\0 {\"a\":1}", 15), true, true, ""},
      {"{\"a\":1} trailing garbage {", true, true, ""},
      {"[1,2]]]]", true, true, ""},
      {"", false, false, "is empty"},
      {" \n\t ", false, false, "is empty"},
      {"3", false, false, "is not a JSON object or array"},
      {"\"text\"", false, false, "is not a JSON object or array"},
      {"true", false, false, "is not a JSON object or array"},
      {"nul", false, false, "is not a JSON object or array"},
      {"\xFE\xFF\0{", false, false, "is not a JSON object or array"},
      {"{\"a\":", false, false, "is malformed"},
      {"[1,2", false, false, "is malformed"},
      {"{\"a\" 1}", false, false, "is malformed"},
      {"{\"a\":\"unterminated}", false, false, "is malformed"},
      {"[1e400]", false, false, "Number too big"},
      {"[" + std::string(300, '6') + "e10]", false, false, "Number too big"},  // overflows late
      {"{\"a\":-" + std::string(310, '9') + "}", false, false, "Number too big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Bytes));
    const TempFile file(c.Bytes);
    TaskDocument doc;
    std::string reason;
    EXPECT_EQ(doc.LoadFromFile(file.Path(), &reason), c.Loads) << reason;
    EXPECT_EQ(doc.IsUsable(), c.Usable);
    EXPECT_EQ(doc.Mode(), DocReadMode::Strict);
    if (!c.Loads) {
      EXPECT_EQ(doc.Root().Count(), 0U);
      EXPECT_THAT(reason, HasSubstr(c.Reason));
      EXPECT_THAT(reason, HasSubstr("\"" + file.Path() + "\""));
      EXPECT_EQ(reason.find('\n'), std::string::npos);
    }
  }
}

TEST(TaskDocumentLoad, NullLoadsAsEmptyObject) {
  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes("  Null trailing"));
  EXPECT_TRUE(doc.Root().IsObject());
  EXPECT_EQ(doc.ToJson(), "{}");
}

TEST(TaskDocumentLoad, FileProblemsGiveReasonsNamingTheFile) {
  const TempFile file("{}");
  TaskDocument doc;
  std::string reason;

  const std::string missing = file.Dir() + "/missing.json";
  EXPECT_FALSE(doc.LoadFromFile(missing, &reason));
  EXPECT_EQ(reason, "Cannot read the task document \"" + missing + "\": No such file or directory");

  EXPECT_FALSE(doc.LoadFromFile(file.Dir(), &reason));
  EXPECT_EQ(reason, "Cannot read the task document \"" + file.Dir() + "\": Is a directory");

  EXPECT_FALSE(doc.LoadFromFile("", &reason));
  EXPECT_THAT(reason, HasSubstr("no file name given"));

  EXPECT_FALSE(doc.LoadFromFile(missing));  // no reason wanted
}

// Refused once past the limit: a regular file's size is known at once (a device that never
// ends is in the POSIX cases).
TEST(TaskDocumentLoad, FilesLargerThanTheLimitAreRefused) {
  constexpr std::size_t Limit = 100;
  const std::string exactly = "{\"a\":\"" + std::string(Limit - 8, 'x') + "\"}";
  ASSERT_EQ(exactly.size(), Limit);
  const TempFile atLimit(exactly);
  TaskDocument doc;
  std::string reason;
  EXPECT_TRUE(doc.LoadFromFile(atLimit.Path(), &reason, Limit)) << reason;

  const TempFile overLimit(exactly + " ");
  EXPECT_FALSE(doc.LoadFromFile(overLimit.Path(), &reason, Limit));
  EXPECT_EQ(reason, "The task document \"" + overLimit.Path() + "\" is larger than 100 bytes");
  EXPECT_EQ(doc.Root().Count(), 0U);
}

TEST(TaskDocumentLoad, UnusableDocumentsSayWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "is an empty object"}, {" [ ] ", "is an empty array"},
      {"null", "is null"},          {"NULL x", "is null"},
      {R"({"a":1})", ""},           {"[0]", ""},
  };
  for (const auto& [json, why] : cases) {
    SCOPED_TRACE(json);
    TaskDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(json));
    EXPECT_EQ(doc.UnusableReason(), why);
  }
  TaskDocument failed;
  EXPECT_FALSE(failed.LoadFromBytes("{"));
  EXPECT_EQ(failed.UnusableReason(), "holds nothing");
  // A reload starts afresh.
  ASSERT_TRUE(failed.LoadFromBytes("null"));
  ASSERT_TRUE(failed.LoadFromBytes("{}"));
  EXPECT_EQ(failed.UnusableReason(), "is an empty object");
}

TEST(TaskDocumentLoad, ParseErrorNamesTheByteOffsetInTheFile) {
  struct Case {
    std::string Bytes;
    std::string Offset;
  };
  const std::vector<Case> cases = {
      {"{\"a\":1,}", "(byte offset 7)"},
      {"  {\"a\":1,}", "(byte offset 9)"},
      {"\xEF\xBB\xBF{\"a\":1,}", "(byte offset 10)"},
      {Utf16Le(u"{\"a\":1,}"), "(byte offset 7 of its UTF-8 form)"},
  };
  for (const Case& c : cases) {
    TaskDocument doc;
    std::string reason;
    EXPECT_FALSE(doc.LoadFromBytes(c.Bytes, &reason));
    EXPECT_THAT(reason, HasSubstr("is malformed: Missing a name for object member."));
    EXPECT_THAT(reason, HasSubstr(c.Offset));
  }
}

TEST(TaskDocumentLoad, FailedLoadLeavesNoMembers) {
  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes("{\"title\":\"t\",\"tasks\":[{}]}"));
  ASSERT_TRUE(doc.IsUsable());
  EXPECT_FALSE(doc.LoadFromBytes("{\"title\":\"t\",\"tasks\":[{}"));
  EXPECT_FALSE(doc.IsUsable());
  EXPECT_EQ(doc.Root().Count(), 0U);
  EXPECT_EQ(doc.ArrayMember("tasks").Count(), 0U);
  EXPECT_EQ(doc.ToJson(), "null");
}

TEST(TaskDocumentLoad, ByteOrderMarksAndUtf16) {
  const std::string utf8 = "{\"title\":\"Mon titre de fen\xC3\xAAtre \xF0\x9F\x98\x80\",\"n\":[1]}";
  TaskDocument plain;
  ASSERT_TRUE(plain.LoadFromBytes(utf8));

  const TempFile withMark("\xEF\xBB\xBF" + utf8);
  TaskDocument marked;
  ASSERT_TRUE(marked.LoadFromFile(withMark.Path()));
  EXPECT_EQ(marked.ToJson(), plain.ToJson());

  const TempFile wide(Utf16Le(u"\n{\"title\":\"Mon titre de fen\u00EAtre \U0001F600\",\"n\":[1]}"));
  TaskDocument converted;
  std::string reason;
  ASSERT_TRUE(converted.LoadFromFile(wide.Path(), &reason)) << reason;
  EXPECT_EQ(converted.ToJson(), plain.ToJson());
  EXPECT_EQ(converted.ReadText("title"), "Mon titre de fen\xC3\xAAtre \xF0\x9F\x98\x80");
}

TEST(TaskDocumentLoad, MalformedUtf16FailsWithReason) {
  struct Case {
    std::string Bytes;
    std::string Offset;
  };
  const std::vector<Case> cases = {
      {Utf16Le(u"{}") + "x", "byte offset 6"},            // odd length
      {Utf16Le(u"[\"\xD83D\"]"), "byte offset 6"},        // lone high surrogate
      {Utf16Le(u"[\"\xDE00\"]"), "byte offset 6"},        // lone low surrogate
      {Utf16Le(u"[\"\xD83D\xD83D\"]"), "byte offset 6"},  // high followed by high
      {Utf16Le(u"[\xD83D"), "byte offset 4"},             // high at the very end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Offset);
    const TempFile file(c.Bytes);
    TaskDocument doc;
    std::string reason;
    EXPECT_FALSE(doc.LoadFromFile(file.Path(), &reason));
    EXPECT_FALSE(doc.IsUsable());
    EXPECT_THAT(reason, HasSubstr("is malformed UTF-16 at " + c.Offset));
  }
}

TEST(TaskDocumentLoad, DeepNestingLoadsWithoutRecursion) {
  constexpr std::size_t Depth = 200000;
  const std::string nested = std::string(Depth, '[') + std::string(Depth, ']');
  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes(nested));
  EXPECT_TRUE(doc.IsUsable());
  EXPECT_EQ(doc.ToJson(), nested);

  TaskDocument member;
  ASSERT_TRUE(member.LoadFromBytes("{\"command\":" + nested + "}"));
  EXPECT_EQ(member.ReadText("command"), nested);

  TaskDocument unclosed;
  std::string reason;
  EXPECT_FALSE(unclosed.LoadFromBytes(std::string(Depth, '['), &reason));
  EXPECT_THAT(reason, HasSubstr("is malformed"));
}

TEST(TaskDocumentWalk, OnlyObjectsAndArraysAreTasksButAllItemsCount) {
  TaskDocument doc;
  ASSERT_TRUE(
      doc.LoadFromBytes(R"({"tasks":["text",5,null,{"description":"d","command":"c"},true,[]]})"));
  const DocNode tasks = doc.ArrayMember("tasks");
  ASSERT_EQ(tasks.Count(), 6U);
  std::vector<std::size_t> taskIndexes;
  for (std::size_t i = 0; i < tasks.Count(); ++i) {
    if (tasks.Item(i).IsTask()) {
      taskIndexes.push_back(i);
    }
  }
  EXPECT_EQ(taskIndexes, (std::vector<std::size_t>{3, 5}));
  EXPECT_EQ(tasks.Item(3).ReadText("command"), "c");
  EXPECT_FALSE(tasks.Item(6).IsTask());
  EXPECT_EQ(tasks.Item(6).Count(), 0U);
}

TEST(TaskDocumentWalk, TasksNotAnArrayGiveAnEmptyList) {
  for (const std::string json : {R"({"title":"t"})", R"({"tasks":[]})", R"({"tasks":{"a":{}}})",
                                 R"({"tasks":"text"})", R"([{"tasks":[{}]}])", "null"}) {
    SCOPED_TRACE(json);
    TaskDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(json));
    EXPECT_EQ(doc.ArrayMember("tasks").Count(), 0U);
    EXPECT_FALSE(doc.ArrayMember("tasks").Item(0).IsTask());
  }
}

TEST(TaskDocumentRead, NamesIgnoreAsciiCaseAndTheFirstOccurrenceWins) {
  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes(
      R"({"Title":"first","TITLE":"second","CANCLOSE":1,"canclose":false,)"
      R"("TASKS":[{"Command":"c1","command":"c2"}],"tasks":[],"\u00C9t\u00E9":"x"})"));
  EXPECT_EQ(doc.ReadText("title"), "first");
  EXPECT_TRUE(doc.ReadBoolean("canclose"));
  EXPECT_EQ(doc.ArrayMember("tasks").Count(), 1U);
  EXPECT_EQ(doc.ArrayMember("tasks").Item(0).ReadText("COMMAND"), "c1");
  // Only ASCII letters fold: "É" does not match "é".
  EXPECT_EQ(doc.ReadText("\xC3\x89t\xC3\xA9"), "x");
  EXPECT_THROW(doc.ReadText("\xC3\xA9t\xC3\xA9"), EDocVariant);
}

TEST(TaskDocumentRead, StrictReadsOfAbsentMembersRaise) {
  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes(R"({"tasks":[{"command":null}]})"));
  try {
    doc.ReadText("title");
    FAIL() << "no error";
  } catch (const EDocVariant& error) {
    EXPECT_STREQ(error.what(), "[title] property not found");
  }
  EXPECT_THROW(doc.ReadBoolean("canclose"), EDocVariant);
  EXPECT_NO_THROW(doc.ArrayMember("absent"));
  const DocNode task = doc.ArrayMember("tasks").Item(0);
  EXPECT_EQ(task.ReadText("command"), "");
  try {
    task.ReadText("description");
    FAIL() << "no error";
  } catch (const EDocVariant& error) {
    EXPECT_STREQ(error.what(), "[description] property not found");
  }

  // An array has no named members, even when its items do.
  TaskDocument array;
  ASSERT_TRUE(array.LoadFromBytes(R"([{"title":"t"}])"));
  EXPECT_TRUE(array.IsUsable());
  EXPECT_THROW(array.ReadText("title"), EDocVariant);
}

TEST(TaskDocumentRead, LenientReadsOfAbsentMembersGiveEmptyValues) {
  TaskDocument doc;
  EXPECT_EQ(doc.Mode(), DocReadMode::Lenient);
  EXPECT_EQ(doc.ReadText("title"), "");
  EXPECT_FALSE(doc.ReadBoolean("canclose"));
  doc.BuildDemo();
  EXPECT_EQ(doc.ReadText("absent"), "");
  EXPECT_EQ(doc.ArrayMember("tasks").Item(0).ReadText("absent"), "");
  EXPECT_FALSE(DocNode().ReadBoolean("x"));
}

TEST(TaskDocumentRead, Conversions) {
  struct Case {
    std::string Json;
    std::string Text;
    bool Boolean;
  };
  const std::vector<Case> cases = {
      {R"("abc")", "abc", true},
      {R"("")", "", false},
      {R"("0")", "0", false},
      {R"("00")", "00", true},
      {R"("false")", "false", false},
      {R"("falsch")", "falsch", false},
      {R"("fal")", "fal", true},
      {R"("False")", "False", true},
      {R"("yes")", "yes", true},
      {R"(" 0")", " 0", true},
      {"null", "", false},
      {"true", "true", true},
      {"false", "false", false},
      {"1", "1", true},
      {"2", "2", false},
      {"0", "0", false},
      {"-1", "-1", false},
      {"1.0", "1", false},
      {"1.5", "1.5", false},
      {"1.23", "1.23", false},
      {"0.1", "0.1", false},
      {"2.2250738585072014e-308", "2.2250738585072014e-308", false},
      {"1.7976931348623157e308", "1.7976931348623157e+308", false},
      {"0e200", "0", false},
      {"1e-400", "0", false},
      {"-0.0001e-400", "-0", false},
      {"4.9e-324", "5e-324", false},
      // Beyond 64 bits: a double, written in whichever form is shorter.
      {"18446744073709551616", "18446744073709551616", false},
      {"-9223372036854775809", "-9223372036854775808", false},
      {"123456789012345678901234567890", "1.2345678901234568e+29", false},
      {"-0.25e2", "-25", false},
      {"1e100", "1e+100", false},
      {"18446744073709551615", "18446744073709551615", false},
      {"-9223372036854775808", "-9223372036854775808", false},
      {R"([1, "a" ,{}])", R"([1,"a",{}])", false},
      {R"({"a" : [true]})", R"({"a":[true]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    TaskDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes("{\"v\":" + c.Json + "}"));
    EXPECT_EQ(doc.ReadText("v"), c.Text);
    EXPECT_EQ(doc.ReadBoolean("v"), c.Boolean);
  }
}

TEST(TaskDocumentBuild, SettersReplaceAndCreate) {
  TaskDocument doc;
  doc.SetText("title", "a");
  doc.SetText("Title", "b");
  doc.SetBoolean("canclose", true);
  doc.SetText("tasks", "not an array");
  const std::pair<std::string_view, std::string_view> pairs[] = {{"command", "x"}, {"n", "1"}};
  doc.AppendObject("tasks", pairs);
  doc.AppendObject("tasks", std::span(pairs).first(1));
  EXPECT_EQ(doc.ToJson(),
            R"({"title":"b","canclose":true,"tasks":[{"command":"x","n":"1"},{"command":"x"}]})");

  TaskDocument array;
  ASSERT_TRUE(array.LoadFromBytes("[1]"));
  EXPECT_THROW(array.SetText("title", "t"), Exception);
}

TEST(TaskDocumentBuild, DemoDocument) {
  std::string command;
  for (const char c : DemoCommandLine()) {
    if (c == '"' || c == '\\') {
      command.push_back('\\');
    }
    command.push_back(c);
  }
  std::string expected =
      "{\"title\":\"Mon titre de fen\xC3\xAAtre\","
      "\"description\":\"Bla bla de ce que \xC3\xA7"
      "a fait\",\"canclose\":false,\"tasks\":["
      "{\"description\":\"Description de la t\xC3\xA2"
      "che en cours\",\"command\":\"" +
      command +
      "\"},"
      "{\"description\":\"Description de la seconde t\xC3\xA2"
      "che en cours\",\"command\":\"" +
      command +
      "\"},"
      "{\"description\":\"Description de la troisi\xC3\xA8me t\xC3\xA2"
      "che en cours\",\"command\":\"" +
      command +
      "\"},"
      "{\"description\":\"Description de la quatri\xC3\xA8me t\xC3\xA2"
      "che en cours\",\"command\":\"" +
      command + "\"}]}";

  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes("{\"old\":1}"));
  doc.BuildDemo();
  EXPECT_EQ(doc.ToJson(), expected);
  EXPECT_EQ(doc.Mode(), DocReadMode::Lenient);
  EXPECT_TRUE(doc.IsUsable());
  EXPECT_FALSE(doc.ReadBoolean("canclose"));
  EXPECT_EQ(doc.ArrayMember("tasks").Count(), 4U);
}

TEST(TaskDocumentLifetime, NodesSurviveAMoveOfTheDocument) {
  // Short strings matter: they would sit inside a moved std::string's own storage.
  TaskDocument source;
  ASSERT_TRUE(source.LoadFromBytes(R"({"tasks":[{"command":"c"}]})"));
  const DocNode task = source.ArrayMember("tasks").Item(0);
  TaskDocument target(std::move(source));
  EXPECT_EQ(task.ReadText("command"), "c");
  TaskDocument assigned;
  assigned = std::move(target);
  EXPECT_EQ(task.ReadText("command"), "c");
  EXPECT_EQ(assigned.ArrayMember("tasks").Item(0).ReadText("command"), "c");
}

TEST(TaskDocumentLifetime, ClearKeepsTheMode) {
  TaskDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes("{\"a\":1}"));
  doc.Clear();
  EXPECT_EQ(doc.Mode(), DocReadMode::Strict);
  EXPECT_FALSE(doc.IsUsable());
  EXPECT_EQ(doc.ToJson(), "null");
}

TEST(DemoModeTest, OnlyTheExactFirstArgument) {
  struct Case {
    std::vector<std::string> Args;
    bool Demo;
  };
  const std::vector<Case> cases = {
      {{"velmora", "demo"}, true},
      {{"velmora", "demo", "--json=x"}, true},
      {{"velmora", "Demo"}, false},
      {{"velmora", "DEMO"}, false},
      {{"velmora", "x", "demo"}, false},
      {{"velmora"}, false},
      {{}, false},
      {{"velmora", "demo "}, false},
      {{"demo"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    EXPECT_EQ(DemoMode(c.Args), c.Demo);
  }
}

}  // namespace
}  // namespace velmora
